// The parse tree of the script language, as the front end builds it and the
// checker annotates it in place.
#pragma once

#include "script/front/ast_decl.h"
#include "script/front/ast_expr.h"

// The parse tree of the script language, as the front end builds it and the
// checker annotates it in place.
#pragma once

#include "script/ast_decl.h"
#include "script/ast_expr.h"

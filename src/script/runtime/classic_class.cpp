// The runtime's way to classic class files: through the classic layer that
// the world installs in its classic seam.
#include "script/runtime/runtime.h"

namespace qm {

Result<Class*> Runtime::classicClass(std::string_view fileName)
{
    if (!classicCompiler.classicClass) return Error::ScriptNotFound;
    return classicCompiler.classicClass(classicCompiler.context, *this, fileName);
}

} // namespace qm

/*
 * Gathers the bytes of the three embedded faces into one value.
 */
#include "launcher/text/faces.h"

#include "launcher/text/face_bytes.h"

namespace qm::launcher::text {

Faces embeddedFaces() { return {regularFaceBytes(), boldFaceBytes(), displayFaceBytes()}; }

} // namespace qm::launcher::text

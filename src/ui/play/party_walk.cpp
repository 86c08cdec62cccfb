#include "ui/play/party_walk.h"

namespace qm::ui::play {

Result<bool> walkHeroTo(World&, Object&, platform::FPoint) { return false; }
Result<bool> walkPartyTo(World&, Object&, platform::FPoint) { return false; }
Status walkPartyToNamedPoint(World&, Object&, std::string_view) { return success(); }
platform::FPoint approachPoint(const World&, const Object&) { return {}; }

} // namespace qm::ui::play

#pragma once

namespace vesk {

// Redirect tags of Hostora's own pages (RedirectManager::launchRedirectTag()).
inline constexpr const char *kRedirectTagWhatIsHostora = "whatishostora";
inline constexpr const char *kRedirectTagHostoraTOS = "hostoratos";

}  // namespace vesk

// Security settings: the access code of the PIN dialog that guards PIN-protected entities.
//
// The code is read from the configuration file, section "Security", key "Pin_Code"; without that
// key the compiled default applies. It is never written back, logged or shown.
#pragma once

#include <string>
#include <string_view>

namespace varo {

inline constexpr const char* kSecuritySection = "Security";
inline constexpr const char* kPinCodeKey = "Pin_Code";
inline constexpr const char* kDefaultPinCode = "8052";

struct SecuritySettings {
  std::string pinCode = kDefaultPinCode;
};

// Reads the "Security" keys of the configuration file into `settings`; a missing or empty key
// keeps the value already there.
void ReadSecuritySettings(std::string_view configPath, SecuritySettings& settings);

}  // namespace varo

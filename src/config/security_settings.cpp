// Reading the security settings from the configuration file.
#include "config/security_settings.h"

#include "sys/profile.h"

namespace varo {

void ReadSecuritySettings(std::string_view configPath, SecuritySettings& settings) {
  std::string code = sys::GetPrivateProfileString(kSecuritySection, kPinCodeKey, "", configPath);
  if (!code.empty()) settings.pinCode = code;
}

}  // namespace varo

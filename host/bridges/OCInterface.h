#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/reflect/Callback.h"
#include "host/bridges/OCEventKey.h"

namespace Corvane {

// The iOS call bridge. This build has no iOS native side, so every
// forwarding operation answers its fixed default; the callback table works
// as on a device and TriggerEvent is the entry the native side calls (on the
// main thread).
class OCInterface final : public engine::Object {
  ENGINE_OBJECT(OCInterface, engine::Object)

 public:
  using OCFunc = engine::Callback<void(std::string)>;

  OCInterface() = default;

  static void init();
  static void initOCCallback() {}
  static void initOC() {}
  static std::string getAppVer() { return {}; }
  static std::string getOs() { return {}; }
  static std::string getIDFV() { return {}; }
  static std::string getMobileModel() { return {}; }
  static std::string getSysVer() { return {}; }
  static std::string getCarrier() { return {}; }
  static std::string getNetworktype() { return {}; }
  static std::string getChannelId() { return {}; }
  static void jumpToAppStoreUpdate(std::string_view /*url*/) {}
  static void chooseImage(bool /*useCrop*/) {}
  static void saveImageToGallery(std::string_view /*path*/) {}
  static void wechatShare(std::string_view /*info*/) {}
  static void initApp(std::string_view /*info*/) {}
  static void crash() {}
  static void xxlogin() {}
  static void xxsetLogoutCallback() {}
  static void xxlogout() {}
  static void xxswitchAccount() {}
  static void xxsetRoleInfo(std::string_view /*info*/) {}
  // These two have no fallback: without the iOS side the native function is missing.
  static void xxShareImageToVX(std::string_view info);
  static void xxShareweChatContent(std::string_view info);
  static bool getIsWeChatInstall() { return false; }
  static bool isXXSDKInited() { return false; }
  static int getOritation() { return 3; }
  static bool joinQQGroup(std::string_view /*uin*/, std::string_view /*key*/) { return false; }

  static void chooseImageWrap(bool useCrop, OCFunc func);
  static void xxloginWrap(OCFunc func);
  static void xxsetLogoutCallbackWrap(OCFunc func);
  static void wxshareWrap(std::string_view info, OCFunc func);
  static void registerOriWrap(OCFunc func);
  static void xxinitCBWrap(OCFunc func);

  // Called by the native side: runs the callback recorded for `key` with
  // `param` (it stays recorded); nothing when none is recorded.
  static void TriggerEvent(OCEventKey key, std::string_view param);

  inline static std::map<OCEventKey, OCFunc> m_callbackDict;

 private:
  static void Record(OCEventKey key, OCFunc func);
};

}  // namespace Corvane

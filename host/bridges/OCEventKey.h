#pragma once

namespace Corvane {

// Keys of the iOS callback table; the numbers are part of the native contract.
enum class OCEventKey : int {
  chooseImg = 0,
  ori = 1,
  xxlogin = 1000,
  xxsetlogincb = 1001,
  xxinitcb = 1002,
  share = 2000,
};

const char* OCEventKeyName(OCEventKey key);

}  // namespace Corvane

#pragma once

#include <string>

namespace Velmora::Util {

// The shortest text that reads back as the same float: 1.5 -> "1.5", 10 -> "10".
std::string FloatText(float value);

}  // namespace Velmora::Util

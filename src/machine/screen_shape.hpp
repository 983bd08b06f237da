// The shape the 320 x 200 screen is shown at.
#pragma once

namespace plix {

// Classic: the PC's 4:3 monitor, each pixel 1.2 times as tall as it is wide.
// Square: the pixels as they are, 320 : 200.
enum class Aspect { Classic, Square };

}  // namespace plix

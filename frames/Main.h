// The fifteen-section programme of julia-frames.
#pragma once

#include "frames/Section.h"

namespace quenvar::frames {

// Runs the first section and then the fourteen section steps in order, each
// from the options the previous one returned; frames 0 to 14121.
void mainSections(const FrameAction& action = renderFrame);

}  // namespace quenvar::frames

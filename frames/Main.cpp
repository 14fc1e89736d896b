/*
 * Carries one Options value through all sections, so their order matters.
 */
#include "frames/Main.h"

namespace quenvar::frames {

void mainSections(const FrameAction& action) {
  Options o = runFirstSection(action);
  for (int k = 1; k <= sectionCount; ++k) o = sectionSteps(k, o, action);
}

}  // namespace quenvar::frames

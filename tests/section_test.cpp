// The animation state: Options text and equality, the beat lists, the option
// advance, the section loop and the whole programme's trajectory, observed
// through the frame action instead of writing files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "frames/Main.h"
#include "frames/Section.h"
#include <quenvar/platform/error.h>

using namespace quenvar;  // for platform:: and frames::

namespace quenvar::frames {
// Readable failure messages.
void PrintTo(const Options& o, std::ostream* os) { *os << showOptions(o); }
}  // namespace quenvar::frames

namespace {

using frames::Options;

// ---------------------------------------------------------------- beat lists

TEST(BeatLists, LengthsEndsAndFirstElements) {
  const auto& ke = frames::kickFramesEarly();
  const auto& kl = frames::kickFramesLate();
  const auto& be = frames::barFramesEarly();
  const auto& bl = frames::barFramesLate();
  ASSERT_EQ(ke.size(), 7422u);
  ASSERT_EQ(kl.size(), 10001u);
  ASSERT_EQ(be.size(), 7422u);
  ASSERT_EQ(bl.size(), 100001u);
  // The last elements pin both the start and the spacing of a list. Index 7421 of the early kicks
  // gives 7421 * 27.690... = 205488.8, rounded to 205489, and 554 + 205489 = 206043. The late
  // kicks start at 7643 instead, so index 10000 gives 7643 + 276902 = 284545.
  EXPECT_EQ(ke.back(), 206043);
  EXPECT_EQ(kl.back(), 284545);
  EXPECT_EQ(be.back(), 411532);
  EXPECT_EQ(bl.back(), 5538590);

  // Each element is rounded from its own index, not summed from rounded steps: 1 * 27.690...
  // rounds to 28 and 2 * 27.690... = 55.38 to 55, giving 582 and 609. No rounding error builds up
  // along the list.
  EXPECT_EQ(std::vector<int64_t>(ke.begin(), ke.begin() + 12),
            (std::vector<int64_t>{554, 582, 609, 637, 665, 692, 720, 748, 776, 803, 831, 859}));
  EXPECT_EQ(std::vector<int64_t>(kl.begin(), kl.begin() + 8),
            (std::vector<int64_t>{7643, 7671, 7698, 7726, 7754, 7781, 7809, 7837}));
  // A bar is two kicks long, so these are the kick frames at even indices: 554, 609, 665, 720.
  EXPECT_EQ(std::vector<int64_t>(be.begin(), be.begin() + 10),
            (std::vector<int64_t>{554, 609, 665, 720, 776, 831, 886, 942, 997, 1052}));
  // The early bar list is the beginning of the late one.
  EXPECT_TRUE(std::equal(be.begin(), be.end(), bl.begin()));
}

TEST(BeatLists, StepsBetweenNeighbours) {
  auto steps = [](const std::vector<int64_t>& list) {
    std::set<int64_t> s;
    // The set keeps the distinct gaps, so one misplaced element anywhere in a list adds an
    // unexpected value.
    for (size_t i = 1; i < list.size(); ++i) s.insert(list[i] - list[i - 1]);
    return s;
  };
  // A spacing of 27.69 rounds to gaps of 27 or 28, and the doubled bar spacing of 55.38 to gaps of
  // 55 or 56.
  EXPECT_EQ(steps(frames::kickFramesEarly()), (std::set<int64_t>{27, 28}));
  EXPECT_EQ(steps(frames::kickFramesLate()), (std::set<int64_t>{27, 28}));
  EXPECT_EQ(steps(frames::barFramesLate()), (std::set<int64_t>{55, 56}));
}

TEST(BeatLists, BarElementIsTheKickFormulaAtTwiceK) {
  // (k * 13.845...) * 4.0 and 2k * 27.690... round to the same integer.
  const auto& be = frames::barFramesEarly();
  for (size_t k = 0; k < be.size(); ++k) {
    // Doubling k is exact in a double, so the one rounding before nearbyint is that of the
    // product. For k = 1 this gives 2 * 27.690... = 55.38, hence 554 + 55 = 609.
    double twoK = 2.0 * static_cast<double>(k);
    ASSERT_EQ(be[k], 554 + static_cast<int64_t>(std::nearbyint(twoK * 27.690177678640108)))
        << "k = " << k;
  }
}

TEST(BeatLists, MembershipFacts) {
  using frames::isMember;
  const auto& ke = frames::kickFramesEarly();
  const auto& kl = frames::kickFramesLate();
  const auto& be = frames::barFramesEarly();
  const auto& bl = frames::barFramesLate();
  for (const auto* list : {&ke, &kl, &be, &bl}) {
    for (int64_t f = -1; f < 554; ++f) ASSERT_FALSE(isMember(*list, f)) << f;
    // nextOptions changes from the early to the late lists at frame 7422, so it matters that this
    // frame is in none of them.
    EXPECT_FALSE(isMember(*list, 7422));
  }
  EXPECT_TRUE(isMember(ke, 7421));
  // 248 * 27.690... = 6867.16, and 554 + 6867 = 7421. The same frame is bar 124, because the bar
  // index is half the kick index.
  EXPECT_EQ(ke[248], 7421);
  EXPECT_TRUE(isMember(be, 7421));
  EXPECT_EQ(be[124], 7421);
  // upper_bound finds the first element greater than 7421, which is the beat that follows it in
  // each list.
  EXPECT_EQ(*std::upper_bound(ke.begin(), ke.end(), 7421), 7449);
  EXPECT_EQ(*std::upper_bound(be.begin(), be.end(), 7421), 7477);
  EXPECT_EQ(*std::upper_bound(bl.begin(), bl.end(), 7421), 7477);
  EXPECT_EQ(kl.front(), 7643);

  // Below 14122 the late lists hold 234 and 120 elements from 7422 on.
  auto countIn = [](const std::vector<int64_t>& list, int64_t lo, int64_t hi) {
    // The range is half open: lo is counted and hi is not. With hi = 14122 the count therefore
    // stops at 14121, the last frame the programme renders.
    int64_t n = 0;
    for (int64_t v : list) n += (v >= lo && v < hi);
    return n;
  };
  EXPECT_EQ(countIn(kl, 0, 14122), 234);
  // Index 233 is the 234th element. The next kick would be 7643 + 6480 = 14123, already past the
  // range.
  EXPECT_EQ(kl[233], 14095);
  EXPECT_EQ(countIn(bl, 7422, 14122), 120);
  EXPECT_TRUE(isMember(bl, 14067));
  // Bars 125 to 244 fill the range, which makes 120. Bar 245 falls exactly on the excluded end.
  EXPECT_EQ(bl[245], 14122);
}

TEST(BeatLists, BinarySearchAgreesWithPlainMembership) {
  // "Some element equals f", independent of the order of the list.
  auto anyEqual = [](const std::vector<int64_t>& list) {
    // Hash lookup needs no ordering, so it gives an independent answer to hold against the search
    // in isMember.
    return std::unordered_set<int64_t>(list.begin(), list.end());
  };
  const std::vector<const std::vector<int64_t>*> lists = {
      &frames::kickFramesEarly(), &frames::kickFramesLate(), &frames::barFramesEarly(),
      &frames::barFramesLate()};
  std::vector<int64_t> probes;
  for (int64_t f = -3; f < 15000; ++f) probes.push_back(f);
  // Each kick is probed together with both neighbours, because an off-by-one in a binary search
  // shows up right beside an element.
  for (int64_t v : frames::kickFramesLate()) probes.insert(probes.end(), {v - 1, v, v + 1});
  // These probes sit on and just past the ends of the lists, and at the extreme integers, where a
  // search must stop without leaving the vector.
  probes.insert(probes.end(), {206043, 206044, 284545, 284546, 411532, 411533, 411587, 5538590,
                               5538591, std::numeric_limits<int64_t>::min(),
                               std::numeric_limits<int64_t>::max()});
  for (const auto* list : lists) {
    // The search relies on strict ascent.
    ASSERT_TRUE(std::adjacent_find(list->begin(), list->end(),
                                   [](int64_t a, int64_t b) { return a >= b; }) == list->end());
    const auto elements = anyEqual(*list);
    for (int64_t f : probes) {
      ASSERT_EQ(frames::isMember(*list, f), elements.count(f) == 1) << "frame " << f;
    }
  }
}

// ---------------------------------------------------------------- Options

const std::string kDefaultText =
    "Options {frame = 0, out = 111, depth = 10, zoom = 0.3, zoomStep = 1.0e-4, cXstep = 0.0, "
    "cYstep = 0.0, saturation = 0.0, kick = False, circles = 0, cFrames = 0}";

TEST(OptionsText, DefaultAtPrecedencesAndInLists) {
  EXPECT_EQ(frames::showOptions(frames::defaultOptions), kDefaultText);
  // The second argument is the precedence of the surrounding text. Up to 10 the record stands
  // bare, and at 11 it is wrapped in parentheses.
  EXPECT_EQ(frames::showOptions(frames::defaultOptions, 10), kDefaultText);
  EXPECT_EQ(frames::showOptions(frames::defaultOptions, 11), "(" + kDefaultText + ")");
  EXPECT_EQ(frames::showOptionsList({}), "[]");
  Options second = frames::defaultOptions;
  second.frame = 1;
  second.kick = true;
  // List elements are joined by a comma with no space after it, unlike the fields inside a record.
  EXPECT_EQ(frames::showOptionsList({frames::defaultOptions, second}),
            "[" + kDefaultText + "," +
                "Options {frame = 1, out = 111, depth = 10, zoom = 0.3, zoomStep = 1.0e-4, "
                "cXstep = 0.0, cYstep = 0.0, saturation = 0.0, kick = True, circles = 0, "
                "cFrames = 0}]");
}

TEST(OptionsText, NegativeAndOddValues) {
  // Negative fields stand without parentheses even at precedence 11, where the record as a whole
  // gets them. Negative zero keeps its sign, and -0.0005 is written as -5.0e-4.
  Options o{.frame = -5, .out = 14122, .depth = 466, .zoom = -0.0, .zoomStep = -0.0005,
            .cXstep = std::numeric_limits<double>::quiet_NaN(),
            .cYstep = -std::numeric_limits<double>::infinity(), .saturation = 1.0 / 7.0,
            .kick = true, .circles = -1, .cFrames = 24};
  EXPECT_EQ(frames::showOptions(o, 11),
            "(Options {frame = -5, out = 14122, depth = 466, zoom = -0.0, zoomStep = -5.0e-4, "
            "cXstep = NaN, cYstep = -Infinity, saturation = 0.14285714285714285, kick = True, "
            "circles = -1, cFrames = 24})");
}

TEST(OptionsEquality, IeeeSemantics) {
  Options a = frames::defaultOptions;
  Options b = a;
  b.zoom = -0.0;
  a.zoom = 0.0;
  // The two zeros compare equal although their texts differ, so a test that cares about the sign
  // of a zero has to look at signbit or the text as well.
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The pointer to member lets one loop put a NaN into each double field in turn. Comparing an
  // object with itself would expose an equality that takes a shortcut on identity.
  for (double Options::*field : {&Options::zoom, &Options::zoomStep, &Options::cXstep,
                                 &Options::cYstep, &Options::saturation}) {
    Options n = frames::defaultOptions;
    n.*field = nan;
    EXPECT_FALSE(n == n);
    EXPECT_TRUE(n != n);
  }

  // A copy with two fields replaced differs in those only; the original is
  // untouched.
  Options c = frames::defaultOptions;
  c.cXstep = 0.0001;
  c.cYstep = 0.001;
  EXPECT_NE(c, frames::defaultOptions);
  Options back = c;
  back.cXstep = 0.0;
  back.cYstep = 0.0;
  EXPECT_EQ(back, frames::defaultOptions);
  EXPECT_EQ(frames::showOptions(frames::defaultOptions), kDefaultText);

  // Every field takes part.
  auto differs = [](auto change) {
    // Each change works on a fresh copy of the defaults and sets a value that differs from the
    // default, so a field left out of the comparison makes its line fail.
    Options o = frames::defaultOptions;
    change(o);
    return o != frames::defaultOptions;
  };
  EXPECT_TRUE(differs([](Options& o) { o.frame = 1; }));
  EXPECT_TRUE(differs([](Options& o) { o.out = 1; }));
  EXPECT_TRUE(differs([](Options& o) { o.depth = 1; }));
  EXPECT_TRUE(differs([](Options& o) { o.zoom = 1; }));
  EXPECT_TRUE(differs([](Options& o) { o.zoomStep = 1; }));
  EXPECT_TRUE(differs([](Options& o) { o.cXstep = 1; }));
  EXPECT_TRUE(differs([](Options& o) { o.cYstep = 1; }));
  EXPECT_TRUE(differs([](Options& o) { o.saturation = 1; }));
  EXPECT_TRUE(differs([](Options& o) { o.kick = true; }));
  EXPECT_TRUE(differs([](Options& o) { o.circles = 1; }));
  EXPECT_TRUE(differs([](Options& o) { o.cFrames = 1; }));
}

// ---------------------------------------------------------------- nextOptions

Options make(int64_t frame, int64_t depth, double zoom, double zoomStep, bool kick,
             int64_t circles, int64_t cFrames) {
  // The step and saturation values differ from each other, so a mix-up between these carried
  // fields is noticed. out is the same in the before and after options and must come through
  // unchanged.
  return Options{.frame = frame, .out = 20000, .depth = depth, .zoom = zoom,
                 .zoomStep = zoomStep, .cXstep = 0.25, .cYstep = 0.5, .saturation = 0.75,
                 .kick = kick, .circles = circles, .cFrames = cFrames};
}

// One row of the table: the options of a frame, and what nextOptions must make of them for the
// following frame.
struct AdvanceCase {
  const char* what;
  Options before;
  Options after;
};

TEST(NextOptions, RulesTable) {
  // Expected zooms are written as expressions so that they round as the code's own arithmetic
  // does. A kick adds s * 10.0 in a single addition, here 0.3 + 0.001, which need not equal ten
  // separate additions of s in the last bit.
  const double z = 0.3;
  const double s = 0.0001;
  // cFrames is the countdown of a burst and circles the number of bursts left. A quiet bar frame
  // sets cFrames to 18. Arriving at 18 lowers circles, whether from a bar or from 19 on the way
  // down from 24. With circles at 0, cFrames is forced to 0.
  const std::vector<AdvanceCase> cases = {
      {"plain frame", make(0, 10, z, s, false, 0, 0), make(1, 10, z + s, s, false, 0, 0)},
      {"kick off: 554 is no kick frame", make(554, 10, z, s, false, 0, 0),
       make(555, 10, z + s, s, false, 0, 0)},
      {"kick frame: depth + 1, zoom + 10 steps", make(554, 10, z, s, true, 0, 0),
       make(555, 11, z + (s * 10.0), s, true, 0, 0)},
      {"negative step", make(9000, 7, 1.0, -0.0005, false, 0, 0),
       make(9001, 7, 1.0 + -0.0005, -0.0005, false, 0, 0)},
      {"zoom exactly 2.0 is not reset", make(1, 10, 2.0, s, false, 0, 0),
       make(2, 10, 2.0 + s, s, false, 0, 0)},
      {"zoom above 2.0 is reset", make(1, 10, 2.0009999999999204, 0.001, false, 0, 0),
       make(2, 10, 0.0, 0.001, false, 0, 0)},
      {"reset on a kick frame still raises depth", make(582, 300, 2.5, 0.001, true, 0, 0),
       make(583, 301, 0.0, 0.001, true, 0, 0)},
      {"7421 uses the early kick list", make(7421, 50, z, s, true, 0, 0),
       make(7422, 51, z + (s * 10.0), s, true, 0, 0)},
      {"7449 is early only: no kick from 7422 on", make(7449, 50, z, s, true, 0, 0),
       make(7450, 50, z + s, s, true, 0, 0)},
      {"7671 is late only", make(7671, 50, z, s, true, 0, 0),
       make(7672, 51, z + (s * 10.0), s, true, 0, 0)},
      {"bar frame starts a burst", make(554, 10, z, s, false, 8, 0),
       make(555, 10, z + s, s, false, 7, 18)},
      {"7421 uses the early bar list", make(7421, 10, z, s, false, 3, 0),
       make(7422, 10, z + s, s, false, 2, 18)},
      {"411587 is a late bar frame only", make(411587, 10, z, s, false, 3, 0),
       make(411588, 10, z + s, s, false, 2, 18)},
      {"no bar frame: stays quiet", make(555, 10, z, s, false, 8, 0),
       make(556, 10, z + s, s, false, 8, 0)},
      {"running burst counts down", make(555, 10, z, s, false, 7, 18),
       make(556, 10, z + s, s, false, 7, 17)},
      {"a bar frame during a burst is ignored", make(609, 10, z, s, false, 7, 5),
       make(610, 10, z + s, s, false, 7, 4)},
      {"last burst frame", make(600, 10, z, s, false, 7, 1), make(601, 10, z + s, s, false, 7, 0)},
      {"24 counts down without a bar", make(4540, 10, z, s, false, 8, 24),
       make(4541, 10, z + s, s, false, 8, 23)},
      {"passing 18 on the way down lowers circles", make(4545, 10, z, s, false, 8, 19),
       make(4546, 10, z + s, s, false, 7, 18)},
      {"the burst that takes circles to 0", make(554, 10, z, s, false, 1, 0),
       make(555, 10, z + s, s, false, 0, 18)},
      {"no bursts left: cFrames forced to 0", make(555, 10, z, s, false, 0, 18),
       make(556, 10, z + s, s, false, 0, 0)},
      {"circles 0 on a bar frame", make(554, 10, z, s, false, 0, 0),
       make(555, 10, z + s, s, false, 0, 0)},
  };
  for (const auto& c : cases) {
    Options got = frames::nextOptions(c.before);
    EXPECT_EQ(got, c.after) << c.what;
    // IEEE equality would hide a sign of zero.
    EXPECT_EQ(std::signbit(got.zoom), std::signbit(c.after.zoom)) << c.what;
  }
}

TEST(NextOptions, ResetZoomIsPositiveZeroAndTheNextFrameAddsOneStep) {
  // The limit is checked on the zoom the frame has, before the step is added. A zoom of exactly
  // 2.0 thus still grows once, and the reset comes one frame later.
  Options o = make(1000, 10, 2.0009999999999204, 0.001, false, 0, 0);
  Options reset = frames::nextOptions(o);
  EXPECT_EQ(reset.zoom, 0.0);
  EXPECT_FALSE(std::signbit(reset.zoom));
  // The reset drops that frame's step altogether, so growth starts again from 0.0 and the next
  // zoom is exactly one step, 0.001.
  EXPECT_EQ(frames::nextOptions(reset).zoom, 0.001);
}

// ---------------------------------------------------------------- runSection

struct Call {
  // The record is stored by value, so it stays valid after the section loop has moved on to its
  // next frame.
  frames::Julia julia;
  int64_t frame;
  int64_t burstStep;
  bool burstActive;
};

// The returned action holds a reference to the vector, which must outlive each use of the action.
frames::FrameAction recorder(std::vector<Call>& calls) {
  return [&calls](const frames::Julia& j, int64_t f, int64_t step, bool active) {
    calls.push_back({j, f, step, active});
  };
}

TEST(RunSection, OneFrameSectionReturnsItsOptionsUnchanged) {
  std::vector<Call> calls;
  Options o = make(110, 10, 0.3, 0.0001, true, 8, 24);
  o.out = 111;
  // Frame 110 is out - 1, so the loop renders it and stops without advancing. Depth, zoom and
  // cFrames come back as they went in, although kick is on.
  EXPECT_EQ(frames::runSection(o, recorder(calls)), o);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].frame, 110);
  // The burst step is 18 - cFrames, here 18 - 24 = -6. A burst is active while cFrames is above 0.
  EXPECT_EQ(calls[0].burstStep, -6);
  EXPECT_TRUE(calls[0].burstActive);
}

TEST(RunSection, BuildsTheFrameRecordAndReturnsTheLastOptionsNotAdvanced) {
  std::vector<Call> calls;
  Options o = make(100, 10, 0.3, 0.0001, false, 0, 0);
  o.out = 105;
  Options last = frames::runSection(o, recorder(calls));
  ASSERT_EQ(calls.size(), 5u);
  Options expect = o;
  // Five frames, 100 to 104, need four advances. A fifth would move the returned options past the
  // last rendered frame.
  for (int i = 0; i < 4; ++i) expect = frames::nextOptions(expect);
  EXPECT_EQ(last, expect);
  EXPECT_EQ(last.frame, 104);
  for (size_t i = 0; i < calls.size(); ++i) {
    const frames::Julia& j = calls[i].julia;
    const double t = static_cast<double>(100 + i);
    EXPECT_EQ(calls[i].frame, 100 + static_cast<int64_t>(i));
    EXPECT_EQ(j.frame, calls[i].frame);
    EXPECT_EQ(j.height, 720);
    EXPECT_EQ(j.width, 1280);
    EXPECT_EQ(j.maxIter, 10);
    EXPECT_EQ(j.sat, 0.75);
    // The constant is computed afresh from the frame number, so no error builds up over frames:
    // frame 100 gives sin(-100 * 0.25). The comparison is exact, so changing the order of the
    // operations could break it.
    EXPECT_EQ(j.cX, std::sin((-t) * 0.25));
    EXPECT_EQ(j.cY, std::sin((-t) * 0.5));
    EXPECT_FALSE(calls[i].burstActive);
    // A quiet frame has cFrames = 0 and therefore step 18, one past the last active step, 17.
    EXPECT_EQ(calls[i].burstStep, 18);
  }
  EXPECT_EQ(calls[4].julia.zoom, last.zoom);
}

TEST(RunSection, RefusesOptionsThatCannotReachTheirEnd) {
  std::vector<Call> calls;
  // The default out is 111, so these are the first two start frames with nothing left to render:
  // one equal to out, one beyond it.
  for (int64_t frame : {111, 112}) {
    Options o = frames::defaultOptions;
    o.frame = frame;
    try {
      frames::runSection(o, recorder(calls));
      ADD_FAILURE() << "no error for frame " << frame;
    } catch (const platform::Error& e) {
      EXPECT_EQ(std::string(e.what()), "runSection: frame " + std::to_string(frame) +
                                           " is not below out 111, so the section would never end");
    }
  }
  // The check comes before the loop, so a refused section has rendered nothing.
  EXPECT_TRUE(calls.empty());
  // Sections are numbered 1 to 14; 0 and 15 are the nearest numbers outside that range.
  EXPECT_THROW(frames::sectionSteps(0, frames::defaultOptions, recorder(calls)), platform::Error);
  EXPECT_THROW(frames::sectionSteps(15, frames::defaultOptions, recorder(calls)), platform::Error);
  EXPECT_TRUE(calls.empty());
}

// ---------------------------------------------------------------- the programme

class Programme : public ::testing::Test {
 protected:
  // The whole programme is run once for the suite and its calls are shared by the tests, which get
  // a const view of them and so cannot disturb one another.
  static void SetUpTestSuite() {
    calls_ = new std::vector<Call>();
    frames::mainSections(recorder(*calls_));
  }
  static void TearDownTestSuite() {
    delete calls_;
    calls_ = nullptr;
  }
  static const std::vector<Call>& calls() { return *calls_; }

  // Index of the last render of each frame.
  static std::map<int64_t, size_t> lastRender() {
    std::map<int64_t, size_t> m;
    // A later render overwrites the index of an earlier one, just as its file replaces the earlier
    // file on disk.
    for (size_t i = 0; i < calls().size(); ++i) m[calls()[i].frame] = i;
    return m;
  }

 private:
  static std::vector<Call>* calls_;
};
std::vector<Call>* Programme::calls_ = nullptr;

TEST_F(Programme, RendersEveryFrameOnceExceptTheSectionBoundaries) {
  // 14122 distinct frames, plus one repeat at the start of each of the 14 sections that follow the
  // first, make 14136.
  ASSERT_EQ(calls().size(), 14136u);
  std::map<int64_t, int> count;
  for (size_t i = 0; i < calls().size(); ++i) {
    const Call& c = calls()[i];
    ++count[c.frame];
    ASSERT_EQ(c.julia.frame, c.frame);
    ASSERT_EQ(c.julia.width, 1280);
    ASSERT_EQ(c.julia.height, 720);
    if (i > 0) {
      int64_t prev = calls()[i - 1].frame;
      // An equal frame number marks a section boundary: the new section starts on the frame where
      // the previous one ended.
      ASSERT_TRUE(c.frame == prev + 1 || c.frame == prev) << "after " << prev;
    }
  }
  EXPECT_EQ(count.size(), 14122u);
  EXPECT_EQ(count.begin()->first, 0);
  EXPECT_EQ(count.rbegin()->first, 14121);
  std::vector<int64_t> twice;
  for (auto [frame, n] : count) {
    if (n == 2) twice.push_back(frame);
    EXPECT_LE(n, 2);
  }
  // Each repeated frame is out - 1 of the section before it, for example 111 - 1 = 110 and 554 - 1
  // = 553.
  EXPECT_EQ(twice, (std::vector<int64_t>{110, 553, 4097, 4540, 5426, 5855, 7420, 7642, 8085,
                                         8971, 9857, 10743, 11186, 13401}));
}

TEST_F(Programme, BurstFramesAndTheirSteps) {
  std::vector<int64_t> expectFrames;
  std::vector<int64_t> expectSteps;
  // Section 4 starts at frame 4540 with cFrames = 24, so its first burst lasts 24 frames. The bar
  // at 4541 falls inside that burst and has no effect.
  for (int64_t f = 4540; f <= 4563; ++f) {
    expectFrames.push_back(f);
    expectSteps.push_back(f - 4546);  // -6 .. 17
  }
  // A burst shows on the frame after its bar: bar 73 is 554 + 4043 = 4597, so the burst starts at
  // 4598. These six bursts take circles from 7 down to 1.
  for (int64_t start : {4598, 4653, 4709, 4764, 4819, 4875}) {
    for (int64_t i = 0; i < 18; ++i) {
      expectFrames.push_back(start + i);
      expectSteps.push_back(i);
    }
  }
  // The bar at 4929 takes circles to 0. Frame 4930 is still drawn with cFrames = 18, and the next
  // advance then clears it, so this burst is one frame long. In all, 24 + 6 * 18 + 1 = 133 burst
  // frames.
  expectFrames.push_back(4930);
  expectSteps.push_back(0);

  std::vector<int64_t> frames;
  std::vector<int64_t> steps;
  for (const Call& c : calls()) {
    if (c.burstActive) {
      frames.push_back(c.frame);
      steps.push_back(c.burstStep);
    }
  }
  EXPECT_EQ(frames.size(), 133u);
  EXPECT_EQ(frames, expectFrames);
  EXPECT_EQ(steps, expectSteps);

  // Frame 4540 is quiet at the end of section 3 and a burst frame as the
  // first frame of section 4, which holds its file.
  auto last = lastRender();
  size_t second = last.at(4540);
  EXPECT_FALSE(calls()[second - 1].burstActive);
  EXPECT_EQ(calls()[second - 1].frame, 4540);
  EXPECT_TRUE(calls()[second].burstActive);
  EXPECT_EQ(calls()[second].julia.zoom, 0.5);
}

TEST_F(Programme, ZeroZoomFrames) {
  std::vector<int64_t> zeroFrames;
  std::vector<double> nextZoom;
  for (size_t i = 0; i < calls().size(); ++i) {
    const Call& c = calls()[i];
    // Exact comparison is enough here, because a reset stores 0.0 itself and not the result of a
    // sum.
    if (c.julia.zoom != 0.0) continue;
    zeroFrames.push_back(c.frame);
    ASSERT_GT(i, 0u);
    EXPECT_GT(calls()[i - 1].julia.zoom, 2.0) << c.frame;
    EXPECT_GE(c.julia.maxIter, 227);
    EXPECT_LE(c.julia.maxIter, 454);
    ASSERT_LT(i + 1, calls().size());
    nextZoom.push_back(calls()[i + 1].julia.zoom);
  }
  EXPECT_EQ(zeroFrames,
            (std::vector<int64_t>{6559, 9722, 10525, 11549, 11933, 12308, 12685, 13069}));
  // The zoom after a reset equals the zoomStep of the section it falls in. Single steps also show
  // that none of these eight frames is a kick frame, which would have added ten.
  EXPECT_EQ(nextZoom,
            (std::vector<double>{0.001, 0.0015, 0.0017, 0.004, 0.004, 0.004, 0.004, 0.004}));
}

TEST_F(Programme, DepthGrowsWithTheKicks) {
  for (const Call& c : calls()) {
    // Frame 554 is the first kick, but a frame is rendered before its options advance, so the
    // greater depth first shows at 555.
    if (c.frame <= 554) {
      ASSERT_EQ(c.julia.maxIter, 10) << c.frame;
    } else if (c.frame < 13376) {
      ASSERT_GE(c.julia.maxIter, 11) << c.frame;
      ASSERT_LT(c.julia.maxIter, 466) << c.frame;
    } else {
      // The start depth of 10, plus 248 early kicks (554 to 7393) and 208 late ones (7643 to
      // 13375), makes 466. The kick at 7421 does not count, since section 7 has kicks switched
      // off.
      ASSERT_EQ(c.julia.maxIter, 466) << c.frame;
    }
  }
  auto last = lastRender();
  EXPECT_EQ(calls()[last.at(555)].julia.maxIter, 11);
  EXPECT_EQ(calls()[last.at(13375)].julia.maxIter, 465);
}

TEST_F(Programme, SectionBoundariesCarryOrReplaceFields) {
  auto last = lastRender();
  // Frame 110's file holds the render of section 1.
  const Call& f110 = calls()[last.at(110)];
  EXPECT_EQ(f110.julia.cX, std::sin(-110.0 * 0.0001));
  EXPECT_EQ(f110.julia.cY, std::sin(-110.0 * 0.001));
  // The render just before it belongs to the opening section, whose cXstep is 0. The product there
  // is a negative zero, which compares equal to 0.0.
  EXPECT_EQ(calls()[last.at(110) - 1].julia.cX, 0.0);

  // These sections begin with the zoom the previous one ended with.
  for (int64_t f : {110, 553, 4097, 5855, 7420, 7642, 13401}) {
    // i is the first render of the new section, and i - 1 is the previous section's render of the
    // same frame.
    size_t i = last.at(f);
    EXPECT_EQ(calls()[i].julia.zoom, calls()[i - 1].julia.zoom) << f;
  }
  // Section 14: no saturation, no kicks, a falling zoom.
  for (size_t i = last.at(13401); i < calls().size(); ++i) {
    EXPECT_EQ(calls()[i].julia.sat, 0.0);
    EXPECT_EQ(calls()[i].julia.cX, 0.0);
    if (i + 1 < calls().size()) {
      // Each zoom is the previous one plus a single step, compared exactly. The last render has no
      // successor, hence the guard.
      EXPECT_EQ(calls()[i + 1].julia.zoom, calls()[i].julia.zoom + -0.0005);
    }
  }
  EXPECT_EQ(calls()[last.at(4600)].julia.sat, 1.0 / 7.0);
  EXPECT_EQ(calls()[last.at(13000)].julia.sat, 1.0);
}

// Every row of the programme's table, on starting options whose values appear
// in no row, with kick both on and off: the replaced fields take the row's
// values and every other field is carried unchanged. The texts compare the
// doubles digit for digit, so a negative zero or a neighbouring double shows.
TEST(Sections, StartOptionsOfEveryRow) {
  // An empty optional means that the section carries the field over. out is not optional, because
  // each section sets its own end.
  struct Row {
    int k;
    int64_t out;
    std::optional<double> zoom, zoomStep, cXstep, cYstep, saturation;
    std::optional<bool> kick;
    std::optional<int64_t> circles, cFrames;
  };
  // Columns follow the order of the members: out, zoom, zoomStep, cXstep, cYstep, saturation,
  // kick, circles, cFrames.
  const std::vector<Row> rows = {
      {1, 554, {}, {}, 0.0001, 0.001, {}, {}, {}, {}},
      {2, 4098, {}, {}, {}, {}, {}, true, {}, {}},
      {3, 4541, {}, 0.0005, 0.00015, 0.0015, {}, {}, {}, {}},
      {4, 5427, 0.5, 0.0007, 0.0002, 0.002, 0.14285714285714285, {}, 8, 24},
      {5, 5856, 0.5, 0.001, 0.00025, 0.0025, 0.2857142857142857, {}, {}, {}},
      {6, 7421, {}, {}, {}, {}, {}, {}, {}, {}},
      {7, 7643, {}, 0.0001, {}, {}, {}, false, {}, {}},
      {8, 8086, {}, 0.001, {}, {}, {}, true, {}, {}},
      {9, 8972, 0.5, 0.0012, 0.0003, 0.003, 0.42857142857142855, {}, {}, {}},
      {10, 9858, 0.5, 0.0015, 0.00035, 0.0035, 0.5714285714285714, {}, {}, {}},
      {11, 10744, 0.5, 0.0017, 0.0004, 0.004, 0.7142857142857143, {}, {}, {}},
      {12, 11187, 0.5, 0.0017, 0.0004, 0.004, 0.8571428571428571, {}, {}, {}},
      {13, 13402, 0.06, 0.004, 0.0008, 0.008, 1.0, {}, {}, {}},
      {14, 14122, {}, -0.0005, 0.0, 0.0, 0.0, false, 0, 0},
  };
  ASSERT_EQ(static_cast<int>(rows.size()), frames::sectionCount);
  for (bool kick : {false, true}) {
    // sectionStart just builds options, so it does not matter that frame 4321 lies past the out of
    // rows 1 and 2. The check that a section can end belongs to runSection.
    const Options base{.frame = 4321, .out = 4322, .depth = 77, .zoom = 1.25, .zoomStep = -0.375,
                       .cXstep = 0.0625, .cYstep = -0.03125, .saturation = 0.875, .kick = kick,
                       .circles = 5, .cFrames = 13};
    for (const Row& r : rows) {
      SCOPED_TRACE("section " + std::to_string(r.k) + (kick ? ", kick on" : ", kick off"));
      Options expect = base;
      expect.out = r.out;
      // A value in the row wins, even when it is 0.0 or false; value_or falls back to base for an
      // empty optional alone.
      expect.zoom = r.zoom.value_or(base.zoom);
      expect.zoomStep = r.zoomStep.value_or(base.zoomStep);
      expect.cXstep = r.cXstep.value_or(base.cXstep);
      expect.cYstep = r.cYstep.value_or(base.cYstep);
      expect.saturation = r.saturation.value_or(base.saturation);
      expect.kick = r.kick.value_or(base.kick);
      expect.circles = r.circles.value_or(base.circles);
      expect.cFrames = r.cFrames.value_or(base.cFrames);
      const Options start = frames::sectionStart(r.k, base);
      EXPECT_EQ(frames::showOptions(start), frames::showOptions(expect));
      EXPECT_EQ(start, expect);
    }
  }
}

TEST(Sections, ChainEndsAtTheLastFrame) {
  const frames::FrameAction none = [](const frames::Julia&, int64_t, int64_t, bool) {};
  Options o = frames::runFirstSection(none);
  EXPECT_EQ(o.frame, 110);
  EXPECT_EQ(o.out, 111);
  for (int k = 1; k <= frames::sectionCount; ++k) {
    Options start = frames::sectionStart(k, o);
    EXPECT_EQ(start.frame, o.frame) << k;
    EXPECT_EQ(start.depth, o.depth) << k;
    // sectionSteps is given the end options of the previous section and makes the row's
    // replacements itself. start above serves the two checks and is not passed on.
    o = frames::sectionSteps(k, o, none);
    EXPECT_EQ(o.frame, o.out - 1) << k;
  }
  // The final options are those of the last rendered frame: out is 14122 and the loop stops at
  // 14121 without a further advance.
  EXPECT_EQ(o.frame, 14121);
  EXPECT_EQ(o.depth, 466);
  EXPECT_EQ(o.zoomStep, -0.0005);
  EXPECT_FALSE(o.kick);
  EXPECT_EQ(o.circles, 0);
  EXPECT_EQ(o.cFrames, 0);
}

}  // namespace

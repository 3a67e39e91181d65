// Skins: the .skn reader, the bitmap reader, the arithmetic of bars, shapes, hot spots, the grip
// and the bobbing, and the skinned main window on the fake platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "browser/skins/bmp.h"
#include "browser/skins/skin_file.h"
#include "browser/skins/skin_geometry.h"
#include "tests/unit/program_fixture.h"

namespace ui {
void PrintTo(const Rect& r, std::ostream* os) {
  *os << "{" << r.left << "," << r.top << " " << r.width << "x" << r.height << "}";
}
}  // namespace ui

namespace mirabo {
namespace {

using testing::ProgramTest;
using namespace text::literals;

constexpr std::uint32_t kYellow = 0xFFFF00;

void Put16(std::string& s, unsigned v) {
  s += char(v & 0xff);
  s += char(v >> 8 & 0xff);
}
void Put32(std::string& s, unsigned v) {
  Put16(s, v & 0xffff);
  Put16(s, v >> 16);
}

// A bitmap file of the pixels: 24 bits, or 8 bits with a palette of the colours used.
std::string Bmp(const ui::Bitmap& b, int bits = 24, bool top_down = false) {
  std::vector<std::uint32_t> palette;
  if (bits == 8)
    for (std::uint32_t c : b.pixels)
      if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
  const int stride = ((b.width * bits + 31) / 32) * 4;
  const unsigned data_at = 54 + 4 * static_cast<unsigned>(palette.size());
  std::string s = "BM";
  Put32(s, data_at + stride * b.height);
  Put32(s, 0);
  Put32(s, data_at);
  Put32(s, 40);
  Put32(s, b.width);
  Put32(s, top_down ? -b.height : b.height);
  Put16(s, 1);
  Put16(s, bits);
  Put32(s, 0);
  Put32(s, stride * b.height);
  Put32(s, 2835);
  Put32(s, 2835);
  Put32(s, static_cast<unsigned>(palette.size()));
  Put32(s, 0);
  for (std::uint32_t c : palette) Put32(s, c);
  for (int row = 0; row < b.height; ++row) {
    const int y = top_down ? row : b.height - 1 - row;
    std::string line;
    for (int x = 0; x < b.width; ++x) {
      std::uint32_t c = b.At(x, y);
      if (bits == 8) {
        line += char(std::find(palette.begin(), palette.end(), c) - palette.begin());
      } else {
        line += char(c & 0xff);
        line += char(c >> 8 & 0xff);
        line += char(c >> 16 & 0xff);
      }
    }
    line.resize(stride, '\0');
    s += line;
  }
  return s;
}

// A w x h picture of one colour with a yellow (cut away) left column.
ui::Bitmap Block(int w, int h, std::uint32_t colour) {
  ui::Bitmap b{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, colour)};
  for (int y = 0; y < h; ++y) b.pixels[static_cast<std::size_t>(y) * w] = kYellow;
  return b;
}

const char kSkn[] =
    "0,0,0,100,100,100,200,200,200,8,16\n-8,0\n"
    "10,20,30,40,50,60,70,80,90,8,0\n0,0\n"
    "0,0,0,100,100,100,200,200,200,8,16\n-8,0\n"
    "10,20,30,40,50,60,70,80,90,8,0\n-8,0\n"
    "6\n"
    "handle.bmp\n0,0\n"
    "buttons.bmp\n0,0\n"
    "buttons.bmp\n0,0\n"
    "grip.bmp\n0,0\n"
    "icon.bmp\n0,0\n"
    "deco.bmp\n40,0\n"
    "hot spots\n"
    "2,2,20,20\n"
    "0,0,10,10\n"
    "12,0,22,10\n"
    "24,0,34,10\n"
    "colours\n"
    "1,2,3\n"
    "300,5,6\n"
    "7,8,-1\n";

// --- the .skn reader ---

TEST(SknReader, ReadsEveryPartWithWhiteSpaceAndBlankLinesAnywhere) {
  for (std::string text :
       {std::string(kSkn),
        // Line ends as any run of white space, CR LF, blank lines; spaces before numbers.
        std::string("\r\n\r\n 0, 0,0,100,100,100,200,200,200,8,16 -8,0 "
                    "10,20,30,40,50,60,70,80,90,8,0\t0,0\n\n"
                    "0,0,0,100,100,100,200,200,200,8,16\r\n\r\n-8,0\r\n"
                    "10,20,30,40,50,60,70,80,90,8,0 -8,0 6 handle.bmp 0,0 buttons.bmp\n\n0,0\n"
                    "buttons.bmp 0,0 grip.bmp 0,0 icon.bmp 0,0 deco.bmp 40,0\n\n\n"
                    "  a label with spaces  \r\n2,2,20,20 0,0,10,10\n12,0,22,10\n24,0,34,10\n"
                    "\n\nx\n1,2,3 300,5,6 7,8,-1")}) {
    SCOPED_TRACE(text);
    std::optional<SkinFile> f = ParseSkn(text);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->bars[0], (BarLook{{0, 0, 0}, {100, 100, 100}, {200, 200, 200}, 8, 16, -8, 0}));
    EXPECT_EQ(f->bars[3], (BarLook{{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, 8, 0, -8, 0}));
    ASSERT_EQ(f->pictures.size(), 6u);
    EXPECT_EQ(f->pictures[1], (SkinPicture{"buttons.bmp", 0, 0}));
    EXPECT_EQ(f->pictures[5], (SkinPicture{"deco.bmp", 40, 0}));
    EXPECT_EQ(f->hot[0], (HotRect{2, 2, 20, 20}));
    EXPECT_EQ(f->hot[3], (HotRect{24, 0, 34, 10}));
    EXPECT_EQ(ColorOf(f->colors[1]), ui::Color::Rgb(44, 5, 6));  // 300 keeps its low 8 bits
    EXPECT_EQ(ColorOf(f->colors[2]), ui::Color::Rgb(7, 8, 255));
  }
}

TEST(SknReader, RefusesEveryMalformedForm) {
  const std::string good = kSkn;
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  const std::string cases[] = {
      "",
      good.substr(0, good.find("\n6\n")),           // ends after the bars
      good.substr(0, good.find("colours")),         // no colours
      good.substr(0, good.rfind("7,8,-1")),         // two colours only
      good.substr(0, good.rfind(",-1")),            // a colour short of a number
      replace("\n6\n", "\n4\n"),                    // fewer than five pictures
      replace("\n6\n", "\n-6\n"),                   // a negative count
      replace("\n6\n", "\n7\n"),                    // a picture missing
      replace("\n6\n", "\nsix\n"),                  // not a number
      replace("8,16\n-8,0", "8,16\n-8 ,0"),         // a blank before a comma
      replace("8,16\n-8,0", "8;16\n-8,0"),          // another separator
      replace("200,8,16", "200,8,99999999999"),     // beyond 32 bits
      replace("handle.bmp\n0,0", "handle.bmp\n0"),  // an offset missing
      replace("2,2,20,20", "2,2,20"),               // a hot spot short
      replace("hot spots\n2,2,20,20\n", ""),        // no label: the hot spots are eaten
      replace("0,0,0,100", "0,0,0,1x0"),            // junk inside a number
      replace("0,0,0,100", "0,0,0,-"),              // a sign alone
  };
  for (const std::string& c : cases) EXPECT_FALSE(ParseSkn(c)) << c;
}

TEST(SknReader, ALabelLongerThan255BytesRunsIntoTheNumbers) {
  std::string t = kSkn;
  t.replace(t.find("hot spots"), 9, std::string(300, 'L'));
  EXPECT_FALSE(ParseSkn(t));
  t = kSkn;
  t.replace(t.find("hot spots"), 9, std::string(255, 'L'));
  EXPECT_TRUE(ParseSkn(t));
}

// --- bitmaps ---

TEST(BmpReader, Reads24And8BitsBottomUpAndTopDown) {
  ui::Bitmap b{3, 2, {0x112233, 0xFFFF00, 0x000000, 0xABCDEF, 0x010203, 0xFFFF00}};
  for (auto [bits, top_down] : {std::pair{24, false}, {24, true}, {8, false}, {8, true}}) {
    std::optional<ui::Bitmap> read = ReadBmp(Bmp(b, bits, top_down));
    ASSERT_TRUE(read) << bits;
    EXPECT_EQ(*read, b) << bits << " " << top_down;
  }
}

TEST(BmpReader, RefusesDamagedFilesWithoutReadingPastThem) {
  const std::string good = Bmp(Block(5, 4, 0x336699));
  auto patched = [&](std::size_t at, unsigned v) {
    std::string s = good;
    for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i) & 0xff);
    return s;
  };
  const std::string cases[] = {
      "",
      "BM",
      good.substr(0, 30),               // the header cut
      good.substr(0, good.size() - 1),  // the last row short
      "XY" + good.substr(2),            // not a bitmap
      patched(10, 0xFFFFFFF0),          // pixels beyond the file
      patched(18, 0),                   // no width
      patched(18, 100000),              // too wide
      patched(22, 0x80000000),          // the most negative height
      patched(14, 200),                 // an unknown header size
      patched(30, 1),                   // run-length compressed
      patched(28, 16 | 1 << 16),        // 16 bits per pixel
  };
  for (const std::string& c : cases) EXPECT_FALSE(ReadBmp(c)) << c.size();
  // A palette index beyond the palette draws black.
  ui::Bitmap one{1, 1, {0x445566}};
  std::string s = Bmp(one, 8);
  s[s.size() - 4] = 7;
  EXPECT_EQ(ReadBmp(s)->pixels, std::vector<std::uint32_t>{0});
}

// --- the arithmetic ---

TEST(SkinGeometry, GradientTruncatesAndKeepsLow8Bits) {
  BarLook s{{0, 0, 0}, {100, 100, 300}, {200, 0, 500}, 1, 0, 0, 0};
  std::vector<ui::Color> g = Gradient(s, 7);
  std::vector<int> red, green, blue;
  for (const ui::Color& c : g) {
    red.push_back(c.r);
    green.push_back(c.g);
    blue.push_back(c.b);
  }
  EXPECT_EQ(red, (std::vector<int>{0, 33, 66, 100, 133, 166, 200}));
  EXPECT_EQ(green, (std::vector<int>{0, 33, 66, 100, 66, 33, 0}));
  // 300 → 44, 366 → 110 ... the low 8 bits of the truncated values.
  EXPECT_EQ(blue, (std::vector<int>{0, 100, 200, 300 & 255, 366 & 255, 433 & 255, 500 & 255}));
  // A bar of one pixel has no half: the middle colour.
  EXPECT_EQ(Gradient(s, 1), std::vector<ui::Color>{ui::Color::Rgb(100, 100, 44)});
  EXPECT_TRUE(Gradient(s, 0).empty());
}

TEST(SkinGeometry, BarPixelsRunAlongTheBar) {
  BarLook s{{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, 2, 0, 0, 0};
  ui::Bitmap across = BarPixels(kBarTop, s, 7, 2), down = BarPixels(kBarLeft, s, 2, 7);
  for (int p = 0; p < 7; ++p) {
    EXPECT_EQ(across.At(p, 0), across.At(p, 1));
    EXPECT_EQ(down.At(0, p), down.At(1, p));
    EXPECT_EQ(across.At(p, 0), down.At(0, p));
  }
  EXPECT_EQ(across.At(6, 0), 200u << 16);
}

TEST(SkinGeometry, PlacesOfBarsAndPictures) {
  const ui::Rect area{100, 100, 800, 600};
  BarLook b{{}, {}, {}, 8, 16, -8, 3};
  EXPECT_EQ(BarBounds(kBarTop, b, area), (ui::Rect{92, 95, 816, 8}));
  EXPECT_EQ(BarBounds(kBarRight, b, area), (ui::Rect{892, 103, 8, 616}));
  EXPECT_EQ(BarBounds(kBarBottom, b, area), (ui::Rect{92, 703, 816, 8}));
  EXPECT_EQ(BarBounds(kBarLeft, b, area), (ui::Rect{92, 103, 8, 616}));
  // Sizes from the file are kept to what a bitmap may be.
  BarLook wild{{}, {}, {}, -5, -2000, 0, 0};
  EXPECT_EQ(BarBounds(kBarTop, wild, area).width, 0);
  EXPECT_EQ(BarBounds(kBarTop, wild, area).height, 0);
  BarLook huge{{}, {}, {}, 2147483647, 2147483647, 2147483647, 2147483647};
  EXPECT_EQ(BarBounds(kBarRight, huge, area).width, kMaxBitmapSide);
  for (auto [n, expected] : {std::pair{0, ui::Rect{105, 72, 40, 30}},
                             {1, ui::Rect{865, 72, 40, 30}},
                             {2, ui::Rect{865, 72, 40, 30}},
                             {3, ui::Rect{905, 702, 40, 30}},
                             {4, ui::Rect{105, 72, 40, 30}},
                             {7, ui::Rect{105, 72, 40, 30}}})
    EXPECT_EQ(PictureBounds(n, 40, 30, 5, 2, area), expected) << n;
}

TEST(SkinGeometry, ShapeIsTheRunsOfNonKeyPixels) {
  // Row 0: Y A A Y B; row 1: all yellow; row 2: C Y Y Y C.
  const std::uint32_t Y = kYellow;
  ui::Bitmap b{5, 3, {Y, 1, 1, Y, 2, Y, Y, Y, Y, Y, 3, Y, Y, Y, 3}};
  EXPECT_EQ(
      ShapeFromBitmap(b, Y, 10, 20),
      (std::vector<ui::Rect>{{11, 20, 2, 1}, {14, 20, 1, 1}, {10, 22, 1, 1}, {14, 22, 1, 1}}));
  ui::Bitmap yellow{4, 4, std::vector<std::uint32_t>(16, Y)};
  EXPECT_TRUE(ShapeFromBitmap(yellow, Y, 0, 0).empty());
}

TEST(SkinGeometry, HotSpotsIncludeAllFourEdges) {
  const HotRect r{10, 20, 30, 40};
  const struct {
    int x, y;
    bool in;
  } cases[] = {{10, 20, true}, {30, 40, true},  {10, 40, true},  {30, 20, true}, {20, 30, true},
               {9, 30, false}, {31, 30, false}, {20, 19, false}, {20, 41, false}};
  for (auto c : cases) EXPECT_EQ(InHotSpot(r, c.x, c.y), c.in) << c.x << "," << c.y;
}

TEST(SkinGeometry, ResizeKeepsTheBrowserAreaAndTheScreen) {
  const struct {
    SizeChange asked, kept;
  } cases[] = {
      {{10, 20}, {10, 20}},
      {{-1000, -1000}, {-400, -350}},  // area 800 x 600: no smaller than 400 x 250
      {{-400, -350}, {-400, -350}},
      {{5000, 5000}, {280, 224}},  // window 1000 x 800 on 1280 x 1024
      {{-2147483647, 2147483647}, {-400, 224}},
  };
  for (auto c : cases)
    EXPECT_EQ(ClampResize(c.asked, 800, 600, 1000, 800, 1280, 1024), c.kept)
        << c.asked.dx << "," << c.asked.dy;
  // A screen too small for the floor: the screen wins.
  EXPECT_EQ(ClampResize({0, 0}, 300, 200, 1300, 1100, 1280, 1024), (SizeChange{-20, -76}));
}

TEST(SkinGeometry, BobbingRisesAndFallsTwentyPixels) {
  EXPECT_EQ(BobTop(500, 0), 500);
  EXPECT_EQ(BobTop(500, 90), 519);  // 20 × sin(89.9999°) is just under 20
  EXPECT_EQ(BobTop(500, 180), 500);
  EXPECT_EQ(BobTop(500, 270), 480);
  EXPECT_EQ(BobTop(500, 30), 509);
}

// --- the skinned main window ---

class SkinTest : public ProgramTest {
 protected:
  // Two skins: "a.skn", complete, and "B.skn", whose grip's bitmap is missing; a Windows
  // folder lists them in that order, whatever the case of their letters.
  void WriteSkins() {
    std::filesystem::create_directory("Skin");
    ASSERT_TRUE(text::WriteAtomic("Skin/a.skn", kSkn));
    std::string b = kSkn;
    b.replace(b.find("grip.bmp"), 8, "none.bmp");
    ASSERT_TRUE(text::WriteAtomic("Skin/B.skn", b));
    ASSERT_TRUE(text::WriteAtomic("Skin/readme.txt", "not a skin"));
    ASSERT_TRUE(text::WriteAtomic("Skin/handle.bmp", Bmp(Block(30, 24, 0x203040))));
    ASSERT_TRUE(text::WriteAtomic("Skin/buttons.bmp", Bmp(Block(36, 12, 0x405060), 8)));
    ASSERT_TRUE(text::WriteAtomic("Skin/grip.bmp", Bmp(Block(10, 10, 0x506070))));
    ASSERT_TRUE(text::WriteAtomic("Skin/icon.bmp", Bmp(Block(16, 16, 0x607080))));
    ui::Bitmap yellow{8, 8, std::vector<std::uint32_t>(64, kYellow)};
    ASSERT_TRUE(text::WriteAtomic("Skin/deco.bmp", Bmp(yellow)));
  }
  void StartSkinned() {
    WriteSkins();
    Start();
    ASSERT_TRUE(main().CurrentSkin());
    Pick(0);
  }
  void Pick(int index) { main().Skin1->items().at(index)->Click(); }
  TSkin& skin() { return *main().CurrentSkin(); }
  ui::Image& Pic(int n) { return *skin().Picture(n); }
  // The shape the window must have: the browser area, the shown pictures' non-yellow runs and
  // the bars.
  std::vector<ui::Rect> ExpectedShape() {
    std::vector<ui::Rect> out{main().MainArea->bounds()};
    for (int n = 0; n < skin().PictureCount(); ++n)
      if (Pic(n).visible()) {
        auto part = ShapeFromBitmap(Pic(n).bitmap(), kYellow, Pic(n).left(), Pic(n).top());
        out.insert(out.end(), part.begin(), part.end());
      }
    for (int k = 0; k < 4; ++k)
      if (ui::Image* bar = skin().Bar(k); bar->visible()) {
        // A bar without yellow: a rectangle a row.
        for (int y = 0; y < bar->height(); ++y)
          out.push_back({bar->left(), bar->top() + y, bar->width(), 1});
      }
    return out;
  }
  // Moves over a picture (placing the marker) and presses the marker.
  void PressHotSpot(int picture, int x, int y, ui::MouseButton button = ui::MouseButton::Left) {
    Pic(picture).MouseMove(x, y);
    ASSERT_TRUE(skin().Highlight() && skin().Highlight()->visible());
    skin().Highlight()->MouseDown(button);
  }
};

TEST_F(SkinTest, MenusListTheSkinFilesInNameOrder) {
  WriteSkins();
  Start();
  ASSERT_TRUE(main().CurrentSkin());
  EXPECT_EQ(main().Skin1->parent()->name(), "View");
  EXPECT_EQ(main().Skin2->parent()->name(), "View2");
  ASSERT_EQ(main().Skin1->items().size(), 2u);
  ASSERT_EQ(main().Skin2->items().size(), 2u);
  EXPECT_EQ(main().Skin1->items()[0]->caption(), "a.skn");
  EXPECT_EQ(main().Skin1->items()[1]->tag(), 1);
  EXPECT_EQ(main().Skin2->items()[1]->caption(), "B.skn");
  EXPECT_EQ(skin().SkinName(2), "");
  EXPECT_TRUE(main().Skin1->enabled());
  EXPECT_EQ(main().SkinIndex, -1);
  EXPECT_FALSE(main().region());
}

TEST_F(SkinTest, NoSkinFolderOrNoShapesDisablesTheMenu) {
  Start();
  EXPECT_FALSE(main().CurrentSkin());
  EXPECT_FALSE(main().Skin1->enabled());
  EXPECT_FALSE(main().Skin2->enabled());
  program.reset();
  WriteSkins();
  fp.screen.can_shape = false;
  Start();
  EXPECT_FALSE(main().CurrentSkin());
  EXPECT_FALSE(main().Skin1->enabled());
  EXPECT_TRUE(main().Skin1->items().empty());
}

TEST_F(SkinTest, PickingASkinLaysOutShapesAndColoursTheWindow) {
  StartSkinned();
  // Two thirds of the 1280 x 1024 screen, 100 pixels round it, centred.
  EXPECT_EQ(main().MainArea->bounds(), (ui::Rect{100, 100, 853, 682}));
  EXPECT_EQ(main().MainArea->align(), ui::Align::None);
  EXPECT_EQ(main().bounds(), (ui::Rect{640 - 526, 512 - 441, 1053, 882}));
  EXPECT_TRUE(main().visible());
  EXPECT_EQ(main().SkinIndex, 0);
  EXPECT_EQ(skin().CurrentIndex(), 0);
  ASSERT_EQ(skin().PictureCount(), 6);
  for (int n = 0; n < 6; ++n) EXPECT_EQ(Pic(n).visible(), n != 1 && n != 4) << n;
  EXPECT_EQ(Pic(0).bounds(), (ui::Rect{100, 76, 30, 24}));
  EXPECT_EQ(Pic(2).bounds(), (ui::Rect{917, 88, 36, 12}));
  EXPECT_EQ(Pic(3).bounds(), (ui::Rect{953, 782, 10, 10}));
  EXPECT_EQ(skin().Bar(kBarTop)->bounds(), (ui::Rect{92, 92, 869, 8}));
  EXPECT_EQ(skin().Bar(kBarTop)->bitmap().At(0, 0), 0u);
  ASSERT_TRUE(main().region());
  EXPECT_EQ(*main().region(), ExpectedShape());
  // The all-yellow decoration adds nothing.
  EXPECT_EQ(ShapeFromBitmap(Pic(5).bitmap(), kYellow, 0, 0).size(), 0u);
  EXPECT_EQ(main().MainArea->color(), ui::Color::Rgb(1, 2, 3));
  EXPECT_EQ(main().BasePanel->color(), ui::Color::Rgb(44, 5, 6));
  EXPECT_EQ(main().ExPanel->color(), ui::Color::Rgb(7, 8, 255));
  EXPECT_EQ(main().AddInPanel->color(), ui::Color::Rgb(7, 8, 255));
  EXPECT_TRUE(fp.dialogs.messages().empty());
}

TEST_F(SkinTest, ASkinThatDoesNotLoadLeavesNothingAndTellsThePath) {
  StartSkinned();
  const std::vector<ui::Rect> before = *main().region();
  Pick(1);
  ASSERT_EQ(fp.dialogs.messages().size(), 1u);
  EXPECT_EQ(fp.dialogs.messages()[0].text, "Skin\\none.bmp");
  EXPECT_EQ(fp.dialogs.messages()[0].caption, "ファイルが開けません。"_sj);
  EXPECT_EQ(skin().PictureCount(), 0);
  EXPECT_FALSE(skin().Bar(0));
  EXPECT_EQ(skin().CurrentIndex(), -1);
  EXPECT_EQ(main().SkinIndex, -1);
  EXPECT_EQ(*main().region(), before);
  // A file that is not a skin at all is refused the same way, naming itself.
  ASSERT_TRUE(text::WriteAtomic("Skin/B.skn", "1,2,3\n"));
  Pick(0);
  Pick(1);
  ASSERT_EQ(fp.dialogs.messages().size(), 2u);
  EXPECT_EQ(fp.dialogs.messages()[1].text, "Skin\\B.skn");
  EXPECT_EQ(skin().PictureCount(), 0);
  EXPECT_EQ(main().SkinIndex, -1);
  // A skin file gone since the menu was made: nothing changes, no box.
  Pick(0);
  std::filesystem::remove("Skin/B.skn");
  Pick(1);
  EXPECT_EQ(fp.dialogs.messages().size(), 2u);
  EXPECT_EQ(skin().CurrentIndex(), 0);
  EXPECT_EQ(main().SkinIndex, 0);
}

TEST_F(SkinTest, TheMarkerFollowsTheHotSpotsWithTheirTips) {
  StartSkinned();
  Pic(0).MouseMove(2, 20);  // the corner of hot spot 0
  ui::Shape* marker = skin().Highlight();
  ASSERT_TRUE(marker);
  EXPECT_TRUE(marker->visible());
  EXPECT_EQ(marker->bounds(), (ui::Rect{102, 78, 18, 18}));
  EXPECT_EQ(marker->hint(), "メインメニュー"_sj);
  EXPECT_TRUE(marker->show_hint());
  EXPECT_EQ(marker->cursor(), ui::Cursor::HandPoint);
  EXPECT_EQ(marker->pen_color(), ui::Color::Rgb(255, 0, 0));
  EXPECT_EQ(marker->pen_width(), 2);
  EXPECT_TRUE(marker->dashed());
  EXPECT_EQ(Pic(0).cursor(), ui::Cursor::SizeAll);
  Pic(0).MouseMove(21, 20);
  EXPECT_FALSE(marker->visible());
  const struct {
    int x;
    const char* tip;
    int tag;
  } spots[] = {{0, "アイコン化（右クリック→解除）", 1},
               {10, "アイコン化（右クリック→解除）", 1},
               {12, "最大化", 2},
               {34, "スキン解除", 3}};
  for (auto s : spots) {
    Pic(2).MouseMove(s.x, 10);
    EXPECT_TRUE(marker->visible()) << s.x;
    EXPECT_EQ(marker->tag(), s.tag) << s.x;
    EXPECT_EQ(marker->hint(), text::ToSjis(s.tip)) << s.x;
  }
  Pic(2).MouseMove(11, 5);  // between two spots
  EXPECT_FALSE(marker->visible());
  Pic(2).MouseMove(35, 5);
  EXPECT_FALSE(marker->visible());
}

TEST_F(SkinTest, HotSpotZeroOpensThePopupMenuWithAnyButton) {
  StartSkinned();
  PressHotSpot(0, 5, 5, ui::MouseButton::Right);
  EXPECT_EQ(program->app.last_popup(), main().PopupMenu1);
  EXPECT_FALSE(skin().Highlight());  // the marker goes after its command
}

TEST_F(SkinTest, FullScreenAndBack) {
  StartSkinned();
  const ui::Rect window = main().bounds();
  fp.pointer.origin = {window.left, window.top + 20};  // the client area 20 pixels down
  PressHotSpot(2, 15, 5);
  EXPECT_TRUE(skin().maximized());
  EXPECT_EQ(main().bounds(), (ui::Rect{0, -20, 1280, 1024}));
  EXPECT_EQ(main().MainArea->bounds(), (ui::Rect{0, 0, 1280, 1024}));
  for (int n = 0; n < 5; ++n) EXPECT_FALSE(Pic(n).visible()) << n;
  EXPECT_TRUE(Pic(5).visible());
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(skin().Bar(k)->visible()) << k;
  EXPECT_TRUE(main().SizeCtrlPanel->visible());
  EXPECT_EQ(*main().region(), ExpectedShape());
  // "終了" on the 最大化 panel: the window as it was, centred on the screen it covered.
  main().Button1->Click();
  EXPECT_FALSE(skin().maximized());
  EXPECT_EQ(main().bounds(), (ui::Rect{640 - 526, 512 - 441, 1053, 882}));
  EXPECT_EQ(main().MainArea->bounds(), (ui::Rect{100, 100, 853, 682}));
  for (int n = 0; n < 5; ++n) EXPECT_EQ(Pic(n).visible(), n == 0 || n == 2 || n == 3) << n;
  EXPECT_FALSE(main().SizeCtrlPanel->visible());
  EXPECT_EQ(*main().region(), ExpectedShape());
  // The full-screen command switches the skin's full screen, not the window's maximised state.
  main().actions().Find("DoFullScreen")->Execute();
  EXPECT_TRUE(skin().maximized());
  EXPECT_FALSE(main().maximized());
  main().actions().Find("DoFullScreen")->Execute();
  EXPECT_FALSE(skin().maximized());
}

TEST_F(SkinTest, DraggingTheHandleMovesTheWindow) {
  StartSkinned();
  const ui::Rect before = main().bounds();
  Pic(0).MouseDown(ui::MouseButton::Left, 25, 22);  // outside hot spot 0
  EXPECT_TRUE(skin().dragging());
  Pic(0).MouseMove(35, 12);
  EXPECT_EQ(main().left(), before.left + 10);
  EXPECT_EQ(main().top(), before.top - 10);
  EXPECT_EQ(skin().BobBaseTop(), before.top - 10);
  Pic(0).MouseUp(ui::MouseButton::Left, 35, 12);
  EXPECT_FALSE(skin().dragging());
  Pic(0).MouseMove(45, 12);
  EXPECT_EQ(main().left(), before.left + 10);
}

TEST_F(SkinTest, TheGripDrawsABandAndResizesWithinTheLimits) {
  StartSkinned();
  fp.pointer.origin = {main().left(), main().top()};
  const ui::Rect area = main().MainArea->bounds(), window = main().bounds();
  const ui::Rect grip = Pic(3).bounds(), buttons = Pic(2).bounds();
  Pic(3).MouseDown(ui::MouseButton::Left, 5, 5);
  Pic(3).MouseMove(45, 25);
  ASSERT_EQ(fp.screen.outlines.size(), 5u);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(fp.screen.outlines[i], (ui::Rect{window.left + 100 + i, window.top + 100 + i,
                                               area.width + 40 - 2 * i, area.height + 20 - 2 * i}));
  Pic(3).MouseMove(-5000, -5000);  // far up and left: the area stops at 400 x 250
  EXPECT_EQ(fp.screen.outlines[0].width, 400);
  EXPECT_EQ(fp.screen.outlines[0].height, 250);
  Pic(3).MouseUp(ui::MouseButton::Left, -5000, -5000);
  EXPECT_TRUE(fp.screen.outlines.empty());  // the band is gone
  EXPECT_EQ(main().MainArea->bounds(), (ui::Rect{100, 100, 400, 250}));
  EXPECT_EQ(main().width(), window.width - (area.width - 400));
  EXPECT_EQ(Pic(3).left(), grip.left - (area.width - 400));
  EXPECT_EQ(Pic(3).top(), grip.top - (area.height - 250));
  EXPECT_EQ(Pic(2).bounds(), (ui::Rect{buttons.left - (area.width - 400), buttons.top,
                                       buttons.width, buttons.height}));
  EXPECT_EQ(skin().Bar(kBarTop)->width(), 400 + 16);
  EXPECT_EQ(skin().Bar(kBarRight)->left(), 500);
  EXPECT_EQ(*main().region(), ExpectedShape());
  // Beyond the screen's edge: never wider or taller than the screen.
  Pic(3).MouseDown(ui::MouseButton::Left, 0, 0);
  Pic(3).MouseUp(ui::MouseButton::Left, 9000, 9000);
  EXPECT_EQ(main().width(), 1280);
  EXPECT_EQ(main().height(), 1024);
}

TEST_F(SkinTest, TheIconBobsOnTopUntilARightClick) {
  StartSkinned();
  PressHotSpot(2, 5, 5);  // hot spot 1
  ui::Image& icon = Pic(4);
  EXPECT_TRUE(icon.visible());
  EXPECT_TRUE(icon.show_hint());
  EXPECT_EQ(icon.hint(), "右クリックでアイコン解除"_sj);
  EXPECT_TRUE(main().stay_on_top());
  EXPECT_TRUE(main().IconActionTimer.enabled());
  EXPECT_EQ(*main().region(), ShapeFromBitmap(icon.bitmap(), kYellow, icon.left(), icon.top()));
  const int base = main().top();
  EXPECT_EQ(skin().BobBaseTop(), base);
  // One degree a tick, a full wave in 360 ticks.
  std::vector<int> tops;
  for (int i = 0; i < 360; ++i) {
    fp.scheduler.Advance(5);
    tops.push_back(main().top() - base);
  }
  EXPECT_EQ(tops[0], 0);
  EXPECT_EQ(tops[90], 19);
  EXPECT_EQ(tops[180], 0);
  EXPECT_EQ(tops[270], -20);  // the whole top is truncated: 51.0000002 is 51
  EXPECT_EQ(*std::max_element(tops.begin(), tops.end()), 19);
  EXPECT_EQ(*std::min_element(tops.begin(), tops.end()), -20);
  EXPECT_EQ(skin().BobStep(), 0);
  // A drag on the icon moves the wave's base; meanwhile the wave starts again.
  icon.MouseDown(ui::MouseButton::Left, 3, 3);
  fp.scheduler.Advance(5);
  EXPECT_EQ(skin().BobStep(), 0);
  icon.MouseMove(3, 43);
  EXPECT_EQ(skin().BobBaseTop(), main().top());
  icon.MouseUp(ui::MouseButton::Left, 3, 43);
  // A left click leaves it iconized; a right click brings the skinned window back.
  icon.MouseDown(ui::MouseButton::Left, 3, 3);
  icon.MouseUp(ui::MouseButton::Left, 3, 3);
  EXPECT_TRUE(main().IconActionTimer.enabled());
  icon.MouseDown(ui::MouseButton::Right, 3, 3);
  EXPECT_FALSE(icon.visible());
  EXPECT_FALSE(icon.show_hint());
  EXPECT_FALSE(main().stay_on_top());
  EXPECT_FALSE(main().IconActionTimer.enabled());
  EXPECT_EQ(*main().region(), ExpectedShape());
}

TEST_F(SkinTest, TakingTheSkinOffKeepsTheBrowserAreaInPlace) {
  StartSkinned();
  const ui::Rect window = main().bounds(), area = main().MainArea->bounds();
  PressHotSpot(2, 30, 5);  // hot spot 3
  EXPECT_FALSE(main().region());
  EXPECT_EQ(skin().PictureCount(), 0);
  EXPECT_FALSE(skin().Highlight());
  EXPECT_EQ(main().bounds(),
            (ui::Rect{window.left + area.left, window.top + area.top, area.width, area.height}));
  EXPECT_EQ(main().MainArea->align(), ui::Align::Client);
  EXPECT_EQ(main().MainArea->bounds(), (ui::Rect{0, 0, area.width, area.height}));
  EXPECT_EQ(main().MainArea->color(), ui::Color::Rgb(254, 245, 233));
  EXPECT_EQ(main().BasePanel->color(), ui::Color::Rgb(44, 56, 53));
  EXPECT_TRUE(main().visible());
  // The index stays, so the skin comes back at the next start; the menu puts one on again.
  EXPECT_EQ(main().SkinIndex, 0);
  Pick(0);
  EXPECT_EQ(skin().PictureCount(), 6);
}

TEST_F(SkinTest, ConfigKeepsTheSkinAcrossARestart) {
  StartSkinned();
  main().Close();
  EXPECT_EQ(*text::ReadAll("Config.txt"), "TAB LOCK = OFF\r\nPASSWORD SAVE = ON\r\nSKIN = [0]\r\n");
  EXPECT_FALSE(main().CurrentSkin());  // released at close, the whole window back
  EXPECT_FALSE(main().region());
  program.reset();
  Start();
  EXPECT_EQ(main().SkinIndex, 0);
  EXPECT_EQ(skin().PictureCount(), 6);
  EXPECT_TRUE(main().region());
  // "SKIN = OFF" keeps it from being saved.
  main().opSKINrm->Click();
  main().Close();
  EXPECT_EQ(*text::ReadAll("Config.txt"), "TAB LOCK = OFF\r\nPASSWORD SAVE = ON\r\nSKIN = OFF\r\n");
  program.reset();
  Start();
  EXPECT_EQ(main().SkinIndex, -1);
  EXPECT_FALSE(main().region());
}

TEST_F(SkinTest, ASavedIndexThatIsNoDecimalNumberIsIgnored) {
  WriteSkins();
  for (const char* line : {"SKIN = [x]", "SKIN = [-1]", "SKIN = []", "SKIN = [1e3]", "SKIN = [7]",
                           "SKIN = [99999999999999]"}) {
    ASSERT_TRUE(text::WriteAtomic("Config.txt", std::string(line) + "\r\n"));
    Start();
    EXPECT_EQ(main().SkinIndex, -1) << line;
    EXPECT_FALSE(main().region()) << line;
    program.reset();
  }
  ASSERT_TRUE(text::WriteAtomic("Config.txt", "SKIN = [ 0 ]"));
  Start();
  EXPECT_EQ(main().SkinIndex, 0);
}

}  // namespace
}  // namespace mirabo

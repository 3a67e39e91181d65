#include "browser/skins/skin_file.h"

#include <limits>

namespace mirabo {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads the text as the C library's formatted input does: a number skips the white space
// before it, a comma must come at once, and a line end in a format takes any run of white
// space.
class Scanner {
 public:
  explicit Scanner(std::string_view t) : t_(t) {}

  void Space() {
    while (at_ < t_.size() && IsSpace(t_[at_])) ++at_;
  }
  bool Comma() {
    if (at_ >= t_.size() || t_[at_] != ',') return false;
    ++at_;
    return true;
  }
  bool Int(int& out) {
    Space();
    bool negative = false;
    if (at_ < t_.size() && (t_[at_] == '-' || t_[at_] == '+')) negative = t_[at_++] == '-';
    std::int64_t v = 0;
    std::size_t digits = 0;
    for (; at_ < t_.size() && t_[at_] >= '0' && t_[at_] <= '9'; ++at_, ++digits) {
      v = v * 10 + (t_[at_] - '0');
      if (v > std::int64_t{std::numeric_limits<int>::max()} + 1) return false;
    }
    if (negative) v = -v;
    if (!digits || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
  }
  // "%d,%d,...": n numbers separated by commas.
  template <std::size_t N>
  bool Ints(std::array<int*, N> outs) {
    for (std::size_t i = 0; i < N; ++i)
      if ((i && !Comma()) || !Int(*outs[i])) return false;
    return true;
  }
  // "%s": a word of at most max bytes after white space.
  bool Word(std::string& out, std::size_t max) {
    Space();
    std::size_t from = at_;
    while (at_ < t_.size() && !IsSpace(t_[at_]) && at_ - from < max) ++at_;
    out.assign(t_.substr(from, at_ - from));
    return !out.empty();
  }
  // A label line: the next line that is not blank, at most max bytes of it, is passed over.
  bool Label(std::size_t max) {
    Space();
    if (at_ >= t_.size()) return false;
    std::size_t from = at_;
    while (at_ < t_.size() && at_ - from < max)
      if (t_[at_++] == '\n') break;
    return true;
  }

 private:
  std::string_view t_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<SkinFile> ParseSkn(std::string_view text) {
  Scanner s(text);
  SkinFile f;
  for (BarLook& b : f.bars) {
    if (!s.Ints<11>({&b.start[0], &b.start[1], &b.start[2], &b.middle[0], &b.middle[1],
                     &b.middle[2], &b.end[0], &b.end[1], &b.end[2], &b.thickness, &b.extra}) ||
        !s.Ints<2>({&b.dx, &b.dy}))
      return std::nullopt;
  }
  int count = 0;
  if (!s.Int(count) || count < kSkinMinPictures) return std::nullopt;
  for (int i = 0; i < count; ++i) {
    SkinPicture p;
    if (!s.Word(p.file, 511) || !s.Ints<2>({&p.dx, &p.dy})) return std::nullopt;
    f.pictures.push_back(std::move(p));
  }
  if (!s.Label(255)) return std::nullopt;
  for (HotRect& r : f.hot)
    if (!s.Ints<4>({&r.left, &r.top, &r.right, &r.bottom})) return std::nullopt;
  if (!s.Label(255)) return std::nullopt;
  for (auto& c : f.colors)
    if (!s.Ints<3>({&c[0], &c[1], &c[2]})) return std::nullopt;
  return f;
}

ui::Color ColorOf(const std::array<int, 3>& rgb) {
  return ui::Color::Rgb(rgb[0] & 0xff, rgb[1] & 0xff, rgb[2] & 0xff);
}

}  // namespace mirabo

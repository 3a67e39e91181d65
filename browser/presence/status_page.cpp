/*
 * Builds the hidden-form page that posts a status, and reads the guestbook's answer pages to learn
 * whether the post was refused and which avatar code they carry. The page's onLoad submits its
 * form at once, so loading the page into a browser makes the post.
 */
#include "browser/presence/status_page.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "text/html.h"
#include "text/sjis.h"

namespace mirabo {

using namespace text::literals;

std::string StatusPage(const std::string& action, const std::string& member_id,
                       const std::string& status_text, const std::string& avatar_code) {
  static const std::string head =
      "<html><head><META HTTP-EQUIV=\"Content-Type\" Content=\"text/html; charset=Shift_JIS\">"
      "<title>*ONL STAT*</title></head><body bgcolor='#ffffff' "
      "onLoad='javascript:document.charset=\"Shift_JIS\"; document.myform.submit();'><center>"
      "<br><br><br><br><br><br><br><br><br><h2>";
  static const std::string writing = "(｀･ω･´) 書き込み中！"_sj;
  static const std::string fetching = "(･ω･) アバターコード取得中"_sj;
  // An empty avatar code picks the fetching heading instead of the writing one. The member ID,
  // status text and code are HTML-escaped into hidden fields.
  return head + (avatar_code.empty() ? fetching : writing) +
         "</h2></center><form name=\"myform\" method=post accept-charset=Shift_JIS action=\"" +
         action + "\"><INPUT TYPE=\"hidden\" name=\"homepage\" value=\"" +
         text::EscapeHtml(member_id) +
         "\"><INPUT TYPE=\"hidden\" name=\"cpg\" value=\"1\"><input type=\"hidden\" "
         "name=message style=\"width:444px;\" maxlength=1500 value=\"" +
         text::EscapeHtml(status_text) + "\"><input type='hidden' name='avatar' value='" +
         text::EscapeHtml(avatar_code) + "'></form></body></html>";
}

bool RefusesPost(const std::string& outer_html) {
  static const std::string refused = "権限がないです"_sj;
  return text::ContainsChars(outer_html, refused);
}

std::optional<std::string> AvatarCodeIn(const std::string& outer_html) {
  static const std::vector<std::string_view> mark = text::Chars("name='avatar'");
  const std::vector<std::string_view> chars = text::Chars(outer_html);
  std::size_t at = text::FindChars(chars, mark);
  if (at == std::string::npos) return std::nullopt;
  // Just behind "name='avatar' value='"; at most 64 characters, up to a double quote.
  std::string code;
  std::size_t taken = 0;
  // 21 is the character length of "name='avatar' value='", so reading starts at the value's first
  // character.
  for (std::size_t i = at + 21; i < chars.size() && taken < 64 && chars[i] != "\""; ++i, ++taken)
    code += chars[i];
  // The size is counted in bytes: a code of three bytes or fewer, such as an empty value, yields
  // none, while "ab12" yields "ab1211".
  if (code.size() <= 3) return std::nullopt;
  return code + "11";
}

}  // namespace mirabo

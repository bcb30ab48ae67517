// Karaoke text in the scripts users sing in, each in the code page such files
// are written in, with the characters it must show. The bytes are made with
// the system's converter, so the table holds readable text.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "text/codec.h"

namespace smf {

struct ScriptSample {
  const char* script;
  const char* encoding;   // the file's code page, as the converter names it
  const char* trackName;  // UTF-8
  const char* lines[2];   // UTF-8, one text event per line

  std::string bytes(const std::string& utf8) const { return kelvaro::Codec(encoding).encode(utf8); }
  friend std::ostream& operator<<(std::ostream& out, const ScriptSample& s) {
    return out << s.script;
  }
};

inline const std::vector<ScriptSample>& ScriptSamples() {
  static const std::vector<ScriptSample> samples = {
      {"Japanese",
       "CP932",
       "カントリー・ロード",
       {"この道ずっとゆけば", "あの街に続いてる気がする"}},
      {"Russian",
       "CP1251",
       "Калинка",
       {"Калинка, калинка, калинка моя!", "В саду ягода малинка, малинка моя!"}},
      {"Thai", "CP874", "ลอยกระทง", {"วันเพ็ญเดือนสิบสอง", "น้ำก็นองเต็มตลิ่ง"}},
      {"Korean", "CP949", "아리랑", {"아리랑 아리랑 아라리요", "아리랑 고개로 넘어간다"}},
      {"ChineseSimplified", "GB18030", "月亮代表我的心", {"你问我爱你有多深", "我爱你有几分"}},
      {"ChineseTraditional", "CP950", "月亮代表我的心", {"你問我愛你有多深", "我愛你有幾分"}},
      {"Greek", "CP1253", "Σαν σήμερα", {"Τα παιδιά του Πειραιά", "Σαν σήμερα θα σε θυμάμαι"}},
      {"Hebrew", "CP1255", "הבה נגילה", {"הבה נגילה ונשמחה", "עורו אחים בלב שמח"}},
      {"Polish",
       "CP1250",
       "Szła dzieweczka",
       {"Szła dzieweczka do laseczka", "Zażółć gęślą jaźń, miłość"}},
      {"Western",
       "CP1252",
       "Frère Jacques",
       {"Frère Jacques, dormez-vous?", "Sonnez les matines, ding dang dong"}},
      {"Vietnamese",
       "CP1258",
       "Hà Nội mùa thu",
       {"Hà Nội mùa thu, cây cơm nguội vàng", "Như có Bác Hồ trong ngày vui đại thắng"}},
  };
  return samples;
}

}  // namespace smf

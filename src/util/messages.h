#pragma once
// The user-facing messages of the program, in one place (UTF-8; the front ends show them).

namespace laytint {

inline constexpr const char* kMessageNoLayer = "層を選択してください";
inline constexpr const char* kMessageBadPdf = "出力されたPDFは正しくありません";
inline constexpr const char* kMessageBadScale =
    "出力できないサイズか入力が適切ではありませんのでデフォルトサイズにもどります";
// A key was asked for on a plot in black: there are no colours to key.
inline constexpr const char* kMessageKeyWithoutColours =
    "no key drawn: a key shows layer colours or net colours, and this plot has neither";

}  // namespace laytint

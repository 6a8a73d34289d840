#pragma once

class QApplication;

namespace ui {

// 宋体 and 楷体_GB2312 do not exist here: map them to installed CJK faces whose text a PDF keeps searchable.
void installFontSubstitutions();
// The program's face for every window: 宋体 at 13 pixels, as the windows are laid out for it.
void installProgramFont();
// Qt's own Chinese texts, so standard buttons read 确定 / 取消.
void installChineseTranslation(QApplication& application);

} // namespace ui

#include "fonts.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include "layout_texts.h"
#include "printed_paper.h"

void registerFontSubstitutes() {
  // WenQuanYi Micro Hei first for the sans faces: it carries the Chinese texts itself, its
  // digits are narrow enough for the two-digit seconds in their 12-pixel label, and its file is
  // a quarter of Noto Sans CJK's, so the few dozen glyphs drawn at start pull in some 2 MB less
  // of it.
  // Noto Color Emoji last, for what neither draws: a child's name may hold a 🐼.
  const QStringList sans = {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("DejaVu Sans"),
                            QStringLiteral("Noto Color Emoji")};
  QFont::insertSubstitutions(kWindowFamily, sans);
  // The marks "√" and "×": WenQuanYi's × is a small half-width glyph beside its full-size √;
  // DejaVu Serif draws both about one size and one weight.
  QFont::insertSubstitutions(kMarkFamily, {QStringLiteral("DejaVu Serif")});
  // The question labels share the printed paper's family and its stand-in.
  registerPrintedPaperFont();
  QFont::insertSubstitutions(kHeadingFamily, {QStringLiteral("AR PL UKai CN")});
  QFont::insertSubstitutions(kScoreFamily, {QStringLiteral("Comic Neue")});
  // No Wingdings here: the face label holds ☺ and ☹ themselves, and DejaVu Sans draws them.
  QFont::insertSubstitutions(kFaceFamily, {QStringLiteral("DejaVu Sans")});
}

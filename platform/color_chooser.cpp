/*
 * Lets the user pick a colour, through the installed hook or else Qt's own dialog, and writes the
 * results only once a choice is confirmed. The two helpers convert between QColor and packed
 * values with red in the low byte.
 */
#include "platform/color_chooser.h"

#include <QColor>
#include <QColorDialog>

namespace platform {

namespace {

ColorChooserHook* gHook = nullptr;

// 0xFF8040 gives red 0x40, green 0x80 and blue 0xFF; the top byte is ignored.
QColor ToQColor(std::uint32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

std::uint32_t FromQColor(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

}  // namespace

void InstallColorChooserHook(ColorChooserHook* hook) { gHook = hook; }

bool ChooseColor(std::uint32_t initial, std::uint32_t (&custom)[kCustomColorCount], std::uint32_t& chosen) {
    if (gHook) {
        // The hook works on a copy, so a cancelled choice cannot leave the caller's custom colours
        // half changed.
        std::uint32_t working[kCustomColorCount];
        for (int i = 0; i < kCustomColorCount; ++i) working[i] = custom[i];
        std::uint32_t picked = 0;
        if (!gHook->Choose(initial & 0xFFFFFF, working, picked)) return false;
        for (int i = 0; i < kCustomColorCount; ++i) custom[i] = working[i] & 0xFFFFFF;
        chosen = picked & 0xFFFFFF;
        return true;
    }
    // The dialog's custom colours are process-wide in Qt: they are set from
    // the palette before each run and read back after.
    for (int i = 0; i < kCustomColorCount && i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, ToQColor(custom[i]));
    QColorDialog dialog(ToQColor(initial));
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted) return false;
    for (int i = 0; i < kCustomColorCount && i < QColorDialog::customCount(); ++i)
        custom[i] = FromQColor(QColorDialog::customColor(i));
    chosen = FromQColor(dialog.currentColor());
    return true;
}

}  // namespace platform

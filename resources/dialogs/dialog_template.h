// Dialog templates: what a dialog window is built from. A template is a
// caption, a size and item places in dialog units (one horizontal unit is a
// quarter of the dialog font's average character width, one vertical unit
// an eighth of its height), a help id and the items in tab order. The
// tables are constexpr data; the platform layer turns one into a window.
#pragma once
#include <cstdint>
#include <span>

enum class DialogItemKind : std::uint8_t {
    Label,       // static text; a "&" in it names the control that follows
    Edit,        // one-line edit
    MultiEdit,   // multi-line edit
    Check,       // check box
    Radio,       // radio button; consecutive radios form one group
    Combo,       // drop-down list, entries from the template
    Spin,        // up-down arrows writing digits into the edit before it
    Button,      // push button
    Group,       // group box, drawn behind the items it frames
    ColorButton, // colour button: a colour or the default
    Progress,    // progress bar, 0 to 100
    Custom,      // drawn by the program (Dialog::SetItemPainter)
    Tabs         // tab titles over a framed area that child dialogs fill
};

// Item flags.
inline constexpr std::uint32_t kDialogItemDefault = 0x1;  // the default push button
inline constexpr std::uint32_t kDialogItemCentered = 0x2; // a label's text centred
// Edits of the FTP dialogs.
inline constexpr std::uint32_t kDialogItemMasked = 0x4;    // shows masked characters
inline constexpr std::uint32_t kDialogItemReadOnly = 0x8;  // read-only, not a tab stop
inline constexpr std::uint32_t kDialogItemSorted = 0x10;   // a combo keeps added entries in order
inline constexpr std::uint32_t kDialogItemSunken = 0x20;   // a custom item in a sunken frame

struct DialogItemTemplate {
    DialogItemKind kind;
    std::int32_t id;  // -1 for items the code never names
    const char* text; // Windows-1252
    std::int16_t x, y, cx, cy;
    std::uint32_t flags = 0;
    // Combo entries, separated by '\n'; null for none.
    const char* entries = nullptr;
};

struct DialogTemplate {
    std::uint32_t id;
    const char* caption;
    std::int16_t cx, cy;
    std::uint32_t helpId;
    std::span<const DialogItemTemplate> items;
};

// Null for an id without a template.
const DialogTemplate* FindDialogTemplate(std::uint32_t id);
std::span<const DialogTemplate> AllDialogTemplates();

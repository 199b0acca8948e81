// Controls that sit on a control bar in place of one of its buttons: a
// one-line text field and a label. The button's item keeps its place (and
// its id) in the bar's list; the control shows where the button was.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class ControlBar;

class BarTextField {
public:
    // Keys the field passes to its owner before focus traversal.
    enum class Key { Return, Tab };
    // Return and Tab go to onKey (true consumes them); onFocusIn runs each
    // time the field gains the keyboard focus.
    struct Hooks {
        std::function<bool(Key)> onKey;
        std::function<void()> onFocusIn;
    };
    // Null when the bar has no such item.
    static std::unique_ptr<BarTextField> Create(ControlBar& bar, std::uint32_t item, int width, int height,
                                                Hooks hooks);
    ~BarTextField();

    std::string Text() const;  // Windows-1252
    // Replaces the text as the program does: the modified flag is cleared.
    void SetText(const std::string& text);
    // Replaces the text as if typed: the modified flag is set.
    void TypeText(const std::string& text);
    bool IsModified() const;
    void SetModified(bool modified);
    bool IsEnabled() const;
    void SetEnabled(bool enabled);
    bool HasFocus() const;
    void PutCaretAtEnd();
    // Takes the keyboard focus; with selectAll its whole text is selected.
    void Focus(bool selectAll);
    // A key as the window system would deliver it to the focused field;
    // false when the field does not have the focus.
    bool DeliverKey(Key key);

    // The field's own edit commands, on the system clipboard.
    bool HasSelection() const;
    bool CanUndo() const;
    void Cut();
    void Copy();
    void Clear();
    void Paste();
    void Undo();
    void SelectAll();
    std::string SelectedText() const;  // Windows-1252

private:
    struct Impl;
    explicit BarTextField(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A drop-down list on a bar; each entry carries a number.
class BarComboBox {
public:
    // onFocusOut runs when the list loses the keyboard focus, onClosed when
    // its drop-down closes.
    struct Hooks {
        std::function<void()> onFocusOut;
        std::function<void()> onClosed;
        // The user chose an entry (the program's Select does not call it).
        std::function<void(int index)> onChosen;
    };
    // Null when the bar has no such item.
    static std::unique_ptr<BarComboBox> Create(ControlBar& bar, std::uint32_t item, int width, Hooks hooks);
    ~BarComboBox();

    void AddEntry(const std::string& text, std::uint32_t data);  // Windows-1252
    int Count() const;
    // -1 for none.
    int Selected() const;
    void Select(int index);
    std::string EntryText(int index) const;
    std::uint32_t EntryData(int index) const;
    // The entry of that text, -1 for none.
    int Find(const std::string& text) const;
    bool IsEnabled() const;
    void SetEnabled(bool enabled);
    bool HasFocus() const;
    void Focus();
    void SetToolTip(const std::string& tip);  // Windows-1252
    std::string ToolTip() const;
    // The drop-down list's width, when wider than the box.
    void SetListWidth(int width);
    // The entry chosen as the user chooses it; false while disabled or
    // without the entry.
    bool Choose(int index);

private:
    struct Impl;
    explicit BarComboBox(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A label of a fixed width in place of a button item; false without the item.
bool PlaceBarLabel(ControlBar& bar, std::uint32_t item, const std::string& text, int width);

}  // namespace platform

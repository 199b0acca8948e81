// The system clipboard, in the program's flavors. Bytes cross here in the
// flavors' clipboard forms (toolbox/clipboard.h) and Windows-1252; outside
// they are the usual MIME types in UTF-8. What is put between Empty and
// Close becomes one content, set when the clipboard is closed.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class Clipboard {
  public:
    static void Open();
    static void Close();
    static void Empty();
    static bool Put(std::uint32_t flavor, const std::string& block);
    static bool Has(std::uint32_t flavor);
    static bool Get(std::uint32_t flavor, std::string* block);
    // Raised at every change of the system clipboard, ours included.
    static std::uint32_t ChangeCount();

    // Another program's copy: MIME types and their bytes.
    static void SetForeign(const std::vector<std::pair<std::string, std::string>>& formats);
    // What the clipboard holds now.
    static std::vector<std::pair<std::string, std::string>> Formats();
};

// Told when the application turns active (true) or inactive.
void SetActivationListener(std::function<void(bool)> listener);

}  // namespace platform

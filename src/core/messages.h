// How the core asks the window to show a message: the one message dialog of the program, with a
// caption, a text, a kind and a single OK button. The program shows a real dialog; tests record.
#pragma once

#include <string>
#include <string_view>

namespace kalvores {

enum class TMsgKind { Warning, Error, Information };

// An error's message as a dialog says it: with a full stop added unless it ends with one.
inline std::string AsSentence(std::string_view message) {
    std::string text(message);
    if (text.empty() || text.back() != '.') text += '.';
    return text;
}

class IMessages {
public:
    virtual ~IMessages() = default;
    // Returns once the user has closed the dialog.
    virtual void ShowMessage(const std::string& caption, const std::string& text, TMsgKind kind) = 0;
};

}  // namespace kalvores

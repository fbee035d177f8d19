#pragma once

#include <QString>

namespace renditor {

// The program's display name, the title of every message and input box of the
// windows; set when the main window loads.
extern QString NomeApplicazione;

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Critical, Warning, Information };
enum class MessageAnswer { Ok, Yes, No };

// What the program asks of the desktop: modal message and input boxes and the
// opening of a document or an address with its default program. The windows
// install the real one; tests install a recorder, so that no test blocks on a
// box or starts a browser; without either nothing is shown. Only the windows
// link it: the layers below them return their failures instead.
class Toolkit {
public:
    virtual ~Toolkit() = default;
    virtual MessageAnswer messageBox(const QString& text, const QString& title,
                                     MessageButtons buttons, MessageIcon icon) = 0;
    // The typed text; the empty text when the box is dismissed.
    virtual QString inputBox(const QString& prompt, const QString& title) = 0;
    // A file path or an address such as mailto:… or https://…; the request
    // returns at once and its outcome is not reported.
    virtual void openDocument(const QString& pathOrAddress) = 0;
};

Toolkit& toolkit();
// Not owned; nullptr goes back to showing nothing.
void setToolkit(Toolkit* toolkit);

} // namespace renditor

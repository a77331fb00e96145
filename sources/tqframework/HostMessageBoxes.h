#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// The engine's message boxes as a host shows them, and the box functions as a host
// calls them. A host class derives from IHostMessageBoxProvider (a director class
// of both interfaces) and registers an object: every box then reaches it, on the
// thread that shows the box, which waits for the answer. Without one, a box is
// logged and answers its default (an assertion: Continue).
class IHostMessageBoxProvider
{
public:
    // The kinds of box, their icons and the answers, as the numbers a host sees.
    enum Buttons
    {
        ButtonsOk = 0,
        ButtonsYesNo = 1,
        ButtonsYesNoCancel = 2,
    };
    enum Icon
    {
        IconWarning = 0,
        IconQuestion = 1,
        IconError = 2,
        IconInformation = 3,
    };
    enum Answer
    {
        AnswerOk = 0,
        AnswerYes = 1,
        AnswerNo = 2,
        // Also closing the box; any number that is no answer counts as this one.
        AnswerCancel = 3,
    };

    IHostMessageBoxProvider() : m_alive(std::make_shared<std::atomic<bool>>(true)) {}
    IHostMessageBoxProvider(const IHostMessageBoxProvider&) : IHostMessageBoxProvider() {}
    IHostMessageBoxProvider& operator=(const IHostMessageBoxProvider&) { return *this; }
    virtual ~IHostMessageBoxProvider() { m_alive->store(false); }

    // Shows the box and returns the button pressed (an Answer). labels are the
    // captions of the box's Yes, No and Cancel buttons, as many as it has; empty for
    // the standard ones. The default presses the box's first button.
    virtual int ShowMessageBox(const std::string& text, const std::string& caption, int buttons, int icon,
                               const std::vector<std::string>& labels);

    // Shared with the registration: false once this object is gone.
    std::shared_ptr<const std::atomic<bool>> GetLifeline() const { return m_alive; }

private:
    std::shared_ptr<std::atomic<bool>> m_alive;
};

// Makes the object the process's box provider; null, or the object's end, brings
// the default back. The engine never owns the object.
void SetHostMessageBoxProvider(IHostMessageBoxProvider* provider);

// The box functions with their text as it is, for hosts, which cannot pass an
// argument list. A null file or expression reads as empty.
int HostAssertMessage(const char* file, int line, const char* expression, const char* text);
void HostErrorMessage(const char* text);
void HostNotificationMessage(const char* text);
int HostAsk(const std::vector<std::string>& options, const char* text);

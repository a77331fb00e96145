#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Modal message boxes. A host (or a test) registers a provider that shows the box
// and returns the button pressed; without one the text is logged and the box
// answers its configured default.
namespace TQ::Platform
{
enum class MessageBoxButtons
{
    Ok,
    YesNo,
    YesNoCancel,
};

enum class MessageBoxIcon
{
    Warning,
    Question,
    Error,
    Information,
};

// Closing a box with its close button or Escape answers Cancel.
enum class MessageBoxResult
{
    Ok,
    Yes,
    No,
    Cancel,
};

struct MessageBoxRequest
{
    std::string text;
    std::string caption;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    MessageBoxIcon icon = MessageBoxIcon::Warning;
    // Labels of the Yes, No and Cancel buttons that the box has, in that order;
    // empty for the standard labels.
    std::vector<std::string> labels;
    // Set for a box that offers "Don't show this message again"; the provider sets
    // the flag when the user ticks it.
    std::shared_ptr<bool> dontShowAgain;
};

using MessageBoxCallback = std::function<MessageBoxResult(const MessageBoxRequest&)>;

// Registers the provider; an empty callback restores the default.
void SetMessageBoxCallback(MessageBoxCallback callback);
// Whether a provider is registered, so that a box can be answered by someone.
bool HasMessageBoxCallback();
// The registered provider (empty for the default), so that a caller that replaces it
// for a while can put it back.
MessageBoxCallback GetMessageBoxCallback();
// The answer of the default provider for one kind of box. Built in: Ok for Ok
// boxes, Yes for Yes/No boxes, Cancel (an assertion's "Continue") for
// Yes/No/Cancel boxes.
void SetDefaultMessageBoxResult(MessageBoxButtons buttons, MessageBoxResult result);
MessageBoxResult GetDefaultMessageBoxResult(MessageBoxButtons buttons);

// Shows the box on the calling thread and waits for the answer.
MessageBoxResult ShowMessageBox(const MessageBoxRequest& request);
} // namespace TQ::Platform

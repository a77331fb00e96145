#pragma once

#include <cstdint>
#include <string>

class GUIElement;

namespace TQ
{
class EventManager;
}

// The menu page of a tool, as the tool menus show and attach it.
class IMenuToolPage
{
public:
    virtual ~IMenuToolPage() = default;
    // A new copy of the page's document, kept as the page the handler acts on; the
    // caller owns it. Null when the document cannot be read.
    virtual GUIElement* LoadMenu() = 0;
    // A fresh copy for another panel; the handler keeps acting on its own page.
    virtual GUIElement* ReloadMenu() = 0;
    virtual void OnToolReset() = 0;
    virtual bool UsesChannel32() const = 0;
    virtual bool UsesMenuChannel() const = 0;
    // Registers the page's GUI receivers under the mask and lets them hear again.
    virtual void AttachReceivers(TQ::EventManager& manager, uint64_t mask) = 0;
    // Each frame, for the page in a hand's tool menu, with or without a headset:
    // shown while the menus are open with that panel on show. A page that lists
    // what changes outside its hand keeps it fresh here; most have nothing to do.
    virtual void UpdatePage(float /*seconds*/, bool /*shown*/) {}
};

// A tool's radial menu, as the tool menus hand it the hand the tool came into.
class IMenuRadialMenu
{
public:
    virtual ~IMenuRadialMenu() = default;
    // Makes the menu's panel the radial panel of the hand (true is hand 1).
    virtual void SetOpen(bool hand) = 0;
};

// A tool as the tool bars, tool menus and tool lists show it.
struct MenuTool
{
    std::string icon;
    std::string displayName;
    std::string description;
    // Null when the tool has no menu page.
    IMenuToolPage* page = nullptr;
    // The tool's four-direction radial menu, else its six-direction one; null for none.
    IMenuRadialMenu* radialMenu = nullptr;
};

// The Windows desktop's side of the programs: the start-up checks, the
// user's language, and the repaint pump that Wine needs.

#include "DesktopLanguage.h"
#include "DesktopScale.h"
#include "Language.h"
#include "StartupCheck.h"
#include "WindowSupport.h"

#include <windows.h>

#include <array>
#include <string>

namespace
{
    // Wine's ntdll, unlike Windows' own, exports its version.
    bool running_under_wine()
    {
        const auto ntdll = GetModuleHandleW (L"ntdll.dll");
        return ntdll != nullptr && GetProcAddress (ntdll, "wine_get_version") != nullptr;
    }

    // JUCE hands a window's repaints to Windows only on a vertical blank, which it
    // waits for with DXGI's IDXGIOutput::WaitForVBlank. Wine does not implement
    // that call, so there nothing after the first paint would ever show: this
    // hands the repaints over sixty times a second instead.
    class RepaintPump : public WindowSupport,
                        private juce::Timer
    {
    public:
        RepaintPump()   { startTimerHz (60); }

    private:
        void timerCallback() override
        {
            for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
                if (auto* peer = juce::ComponentPeer::getPeer (i))
                    peer->performAnyPendingRepaintsNow();
        }
    };
}

void use_desktop_language()
{
    // The language of the user's menus and dialogs, as "de-DE".
    std::array<wchar_t, LOCALE_NAME_MAX_LENGTH> name {};
    std::string locale;

    if (LCIDToLocaleName (MAKELCID (GetUserDefaultUILanguage(), SORT_DEFAULT), name.data(), static_cast<int> (name.size()), 0) > 0)
        locale = juce::String (name.data()).toStdString();

    glimt_language::use (glimt_language::carried_language_for (locale, glimt_language::carried()));
}

juce::String find_display_problem()
{
    // A Windows program always has the desktop of the session it runs in.
    return {};
}

juce::String find_font_problem()
{
    if (juce::Font::findAllTypefaceNames().isEmpty())
        return TRANS ("cannot show any text: no font found");

    return {};
}

void follow_desktop_scale()
{
    // JUCE takes each monitor's scale from Windows itself, and follows changes.
}

std::unique_ptr<WindowSupport> support_window()
{
    if (running_under_wine())
        return std::make_unique<RepaintPump>();

    return {};
}

int context_menu_key_code()
{
    // JUCE's Windows code for a virtual key that types nothing, marked as
    // extended (as KeyPress::F1Key is made of VK_F1).
    constexpr int extended = 0x10000;
    return VK_APPS | extended;
}

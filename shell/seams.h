// Seams: how the shell calls the subsystems above it.
//
// The shell lies below the VirtualDJ settings, the screen reading, the
// keyboard maps, the sampler, the audio configuration and the broadcast
// editor, yet its start-up, main window, main loop and menu call into all of
// them. Each such call goes through a seam: a named slot for one procedure,
// which the higher subsystem fills from its RegisterServices at start.
//
//   The shell declares the seam (shell/shell_seams.h):
//       inline Seam<void(std::u16string_view mode)> LaunchVDJ{u"LaunchVDJ"};
//   the higher subsystem fills it:
//       shell::LaunchVDJ.Fill(&vdjsettings::LaunchVDJ);
//   and the shell calls it as the procedure itself:
//       shell::LaunchVDJ(u"64");
//
// A seam that nothing has filled does nothing: it gives its empty answer (the
// value given when it was declared, else an empty text, 0 or false) and, the
// first time it is called so, writes one diagnostics line naming itself
// ("    Not in this build: LaunchVDJ"); a seam that the main loop asks many
// times a second thus does not flood the log. It never pretends to have
// worked. EmptySeams() lists the seams still empty, so a test sees what a
// build lacks.
//
// Menu items and shortcuts whose whole work lies in a higher subsystem are
// seams too, kept by their event number: the shell names them, the higher
// subsystem fills them, and the menu runs them by number.
//
// A seam may be filled or emptied at any time (tests do both); a call takes
// the procedure in force when it starts (published whole, core::Published),
// so any thread may call a seam.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/published.h"

namespace shell {

namespace seam_detail {

class SeamBase {
public:
    explicit SeamBase(std::u16string_view name);
    SeamBase(const SeamBase&) = delete;
    SeamBase& operator=(const SeamBase&) = delete;
    const std::u16string& Name() const { return name_; }
    virtual bool Filled() const = 0;
    virtual void Empty() = 0;

protected:
    ~SeamBase() = default;
    // The diagnostics line of the first call that meets the empty seam.
    void LogEmptyCall() const;
    void ForgetLoggedCall() { logged_.store(false); }

private:
    std::u16string name_;
    mutable std::atomic<bool> logged_{false};
};

}  // namespace seam_detail

template <class Signature>
class Seam;

template <class R, class... Args>
class Seam<R(Args...)> final : public seam_detail::SeamBase {
    using Answer = std::conditional_t<std::is_void_v<R>, bool, R>;

public:
    using Procedure = std::function<R(Args...)>;

    explicit Seam(std::u16string_view name, Answer emptyAnswer = Answer())
        : SeamBase(name), emptyAnswer_(std::move(emptyAnswer)) {}

    // Fills the seam; an empty function empties it (and the next empty call
    // is logged again).
    void Fill(Procedure procedure) {
        procedure_.Set(std::move(procedure));
        ForgetLoggedCall();
    }
    void Empty() override {
        procedure_.Set(Procedure());
        ForgetLoggedCall();
    }
    bool Filled() const override { return static_cast<bool>(*procedure_.Get()); }

    R operator()(Args... args) const {
        const std::shared_ptr<const Procedure> procedure = procedure_.Get();
        if (*procedure) return (*procedure)(std::forward<Args>(args)...);
        LogEmptyCall();
        if constexpr (!std::is_void_v<R>) return emptyAnswer_;
    }

private:
    core::Published<Procedure> procedure_;
    Answer emptyAnswer_;
};

// The names of the seams that nothing has filled: the procedure seams, then
// the named menu seams as "menu <event> <name>", each group in the order it
// was declared.
std::vector<std::u16string> EmptySeams();

// Empties every seam, procedure and menu alike, and forgets the menu seams
// that were filled without a name (tests).
void EmptyAllSeams();

// ---- Menu seams ------------------------------------------------------------

// Declares that the menu item or shortcut `event` does its work in a higher
// subsystem; the name appears in EmptySeams() while it is empty. Naming an
// event again renames it.
void NameMenuSeam(int event, std::u16string_view name);

// Fills the seam of `event` (an empty function empties it). Filling an event
// that was never named names it by its number.
void FillMenuSeam(int event, std::function<void()> procedure);

bool IsMenuSeamFilled(int event);

// Runs the procedure of `event`: true when it ran; false, after one
// diagnostics line, when the seam is empty.
bool RunMenuSeam(int event);

}  // namespace shell

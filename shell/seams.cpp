#include "shell/seams.h"

#include <map>
#include <mutex>

#include "core/diagnostics.h"
#include "core/text.h"

namespace shell {
namespace {

constexpr bool kTraceSeams = true;

struct MenuSeam {
    std::u16string name;
    std::shared_ptr<const std::function<void()>> procedure;
};

struct Registry {
    std::mutex lock;
    std::vector<seam_detail::SeamBase*> seams;  // in the order they were made
    std::map<int, MenuSeam> menu;
    std::vector<int> menuOrder;                 // events in the order they were named
};

// Never destroyed: seams are static objects whose order of destruction is
// not known.
Registry& R() {
    static auto* registry = new Registry;
    return *registry;
}

MenuSeam& MenuEntry(int event) {
    Registry& r = R();
    auto [it, added] = r.menu.try_emplace(event);
    if (added) r.menuOrder.push_back(event);
    return it->second;
}

}  // namespace

namespace seam_detail {

SeamBase::SeamBase(std::u16string_view name) : name_(name) {
    std::lock_guard<std::mutex> hold(R().lock);
    R().seams.push_back(this);
}

void SeamBase::LogEmptyCall() const {
    if (logged_.exchange(true)) return;
    core::DebugLog(kTraceSeams, [&] { return u"    Not in this build: " + name_; });
}

}  // namespace seam_detail

std::vector<std::u16string> EmptySeams() {
    std::lock_guard<std::mutex> hold(R().lock);
    std::vector<std::u16string> names;
    for (const seam_detail::SeamBase* seam : R().seams) {
        if (!seam->Filled()) names.push_back(seam->Name());
    }
    for (int event : R().menuOrder) {
        const MenuSeam& seam = R().menu.at(event);
        if (!seam.procedure) {
            std::u16string line = u"menu " + core::NumberToText(event);
            if (!seam.name.empty()) line += u" " + seam.name;
            names.push_back(std::move(line));
        }
    }
    return names;
}

void EmptyAllSeams() {
    std::lock_guard<std::mutex> hold(R().lock);
    for (seam_detail::SeamBase* seam : R().seams) seam->Empty();
    // A menu seam that was only ever filled, never named, is forgotten.
    for (auto it = R().menu.begin(); it != R().menu.end();) {
        if (it->second.name.empty()) {
            std::erase(R().menuOrder, it->first);
            it = R().menu.erase(it);
        } else {
            it->second.procedure = nullptr;
            ++it;
        }
    }
}

void NameMenuSeam(int event, std::u16string_view name) {
    std::lock_guard<std::mutex> hold(R().lock);
    MenuEntry(event).name = std::u16string(name);
}

void FillMenuSeam(int event, std::function<void()> procedure) {
    std::lock_guard<std::mutex> hold(R().lock);
    MenuEntry(event).procedure =
        procedure ? std::make_shared<const std::function<void()>>(std::move(procedure)) : nullptr;
}

bool IsMenuSeamFilled(int event) {
    std::lock_guard<std::mutex> hold(R().lock);
    const auto it = R().menu.find(event);
    return it != R().menu.end() && it->second.procedure != nullptr;
}

bool RunMenuSeam(int event) {
    std::shared_ptr<const std::function<void()>> procedure;
    std::u16string name;
    {
        std::lock_guard<std::mutex> hold(R().lock);
        const auto it = R().menu.find(event);
        if (it != R().menu.end()) {
            procedure = it->second.procedure;
            name = it->second.name;
        }
    }
    if (procedure) {
        (*procedure)();
        return true;
    }
    core::DebugLog(kTraceSeams, [&] {
        std::u16string line = u"    Not in this build: menu " + core::NumberToText(event);
        if (!name.empty()) line += u" " + name;
        return line;
    });
    return false;
}

}  // namespace shell

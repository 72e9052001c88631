#include "actiontable.h"

const std::vector<TActionDefinition>& MainActions() {
    static const std::vector<TActionDefinition> actions = {
#include "actiontable.inc"
    };
    return actions;
}

const TActionDefinition* FindMainAction(std::string_view name) {
    for (const TActionDefinition& action : MainActions())
        if (name == action.name) return &action;
    return nullptr;
}

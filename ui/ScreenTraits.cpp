#include "ui/ScreenTraits.h"

#include "app/Edition.h"

namespace ScreenTraits {
// PY saves the pair at every change of text1, so it takes the typed text when it translates or edits.
bool pairFollowsSourceView() { return Edition::isAnyOf({"DM", "HN", "ZE", "QX", "WF"}); }

bool editingSceneTranslatesThroughMainScene() { return Edition::is("DM"); }
}

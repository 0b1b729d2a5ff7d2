#pragma once
// Differences between editions that the conversation screen needs beyond the ones its operations name, each
// named for what the edition does.
namespace ScreenTraits {
// The pair's text1 follows every change of the main scene's source view, so Translate knows at once that
// there is a new text and the editing scene opens on what was typed. Editions JW and YD follow every change
// through the text views' own delegate call; GZ takes its source from dictation, not from the view.
bool pairFollowsSourceView();
// Translate in the editing scene keeps the edit and closes the scene; the main scene then translates with
// its own animation, whose rectangles only it has.
bool editingSceneTranslatesThroughMainScene();
}

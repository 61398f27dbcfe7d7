// The text-mode phases: the title page and the problem-type dialogue.
#pragma once

// The title page, then a pause for ENTER.
void ShowTitleScreen();
// The explanation page, Table 1 and the two questions, again while the
// change answer is not 0; leaves ProblemType set.
void RunProblemTypeDialogue();

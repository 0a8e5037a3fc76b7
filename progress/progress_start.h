// What the progress book sets up before its window: its names, its own icon, Qt's texts in
// Chinese like 算灵宝's, and the printed paper's font.
#pragma once

void prepareProgressApplication();

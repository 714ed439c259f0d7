#pragma once

// Fills the Background: the title logo in rows 0-43, colour 0 below.
void BuildBackground();

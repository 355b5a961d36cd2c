#include "editor/StageView.h"

SorvanelGUI::StageView::StageView (SorvanelGUI& ownerPanel) : owner (ownerPanel) {}

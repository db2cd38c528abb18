/*
 * Registers the interface's component types in a single call, by asking the platform for the type
 * of each class in turn.
 */
#include "interface/InterfaceTypes.h"

#include "interface/GUI.h"
#include "interface/GUIBackground.h"
#include "interface/GUICloud.h"
#include "interface/GUIControls.h"
#include "interface/GUIEnd.h"
#include "interface/GUIImpact.h"
#include "interface/GUIInfo.h"
#include "interface/GUILevelEnd.h"
#include "interface/GUIMainMenu.h"
#include "interface/GUIOverlay.h"
#include "interface/GUIPause.h"
#include "interface/GUIQuit.h"
#include "interface/GUIScore.h"
#include "interface/GUISettings.h"
#include "interface/GUITutorial.h"
#include "interface/GraphicalUserInterface.h"
#include "interface/SawSkinSelect.h"

// Covers the shared panel base, the panels themselves, the clouds and the skin selector. A new
// interface component needs its own line here, plus its header above, to be registered by this
// call.
void RegisterInterfaceTypes() {
    using namespace Assets::Scripts::User::Interface::Graphics;
    // The base that the stage panels build on comes first, ahead of the classes that use it.
    platform::TypeOf<GraphicalUserInterface>();
    platform::TypeOf<GUI>();
    platform::TypeOf<GUIOverlay>();
    platform::TypeOf<GUIScore>();
    platform::TypeOf<GUIEnd>();
    platform::TypeOf<GUILevelEnd>();
    platform::TypeOf<GUIMainMenu>();
    platform::TypeOf<GUIQuit>();
    platform::TypeOf<GUISettings>();
    platform::TypeOf<GUIInfo>();
    platform::TypeOf<GUITutorial>();
    platform::TypeOf<GUIControls>();
    platform::TypeOf<GUIPause>();
    platform::TypeOf<GUIImpact>();
    platform::TypeOf<GUIBackground>();
    platform::TypeOf<GUICloud>();
    platform::TypeOf<SawSkinSelect>();
}

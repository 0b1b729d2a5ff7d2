#include "ui/ScreenClasses.h"

#include "ui/KLViewController.h"

void registerScreenClasses() { KLViewController::registerClass(); }

#include "ui/main.h"

void TForm1::ConvertBtnClick(QObject*) {}

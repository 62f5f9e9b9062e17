#include "recovery/imaging/CreateImage.h"

#include "recovery/core/GlobalApp.h"

CreateImage::CreateImage(QWidget* parent) : TaskWindowFrame("CreateImage", "CreateImageWin", "Create Image", parent)
{
}

QString CreateImage::HelpPageFile() const
{
    return QStringLiteral("Create_Image.htm");
}

void CreateImage::OnInitRange()
{
    pApp.m_pCurrentDrive = nullptr;
    pApp.m_nImageStartSector = 0;
    pApp.m_nImageEndSector = 0;
}

void CreateImage::ShowDriveList()
{
    // Images cannot be made yet: the window says so instead of listing sources.
    ShowNotAvailable();
}

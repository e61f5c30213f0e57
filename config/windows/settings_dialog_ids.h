// Control numbers of the settings dialog, shared by its resource script
// and its code.
#pragma once

#define IDD_SETTINGS 102
#define IDI_QUINTABELLE 134
#define IDC_PORT 1000
#define IDC_FOLDER 1001
#define IDC_BROWSE 1002
#define IDC_STARTUP 1003
#define IDC_PORT_NOTE 1010
#define IDC_FOLDER_NOTE 1011
#define IDC_STARTUP_NOTE 1012
#define IDC_PORT_GROUP 1020
#define IDC_FOLDER_GROUP 1021
#define IDC_STARTUP_GROUP 1022

#pragma once

// Process start-up and shut-down of the framework. The application owns one
// ZTSTD_AppToken for the life of the framework: constructing it starts the
// framework, ZTSTD_AppDeinitialize stops it and frees the token.
void ZTSTD_AppInitialize();

struct ZTSTD_AppToken
{
    ZTSTD_AppToken() { ZTSTD_AppInitialize(); }
};

// Does nothing for a null token; otherwise shuts the framework down and
// deletes the token.
void ZTSTD_AppDeinitialize(ZTSTD_AppToken* pToken);

namespace ZTINITMAIN
{
    void InitMain_Init();
    void InitMain_Deinit();
}

// Start and stop of the parameter module.
void ZTPAR_Initialize();
void ZTPAR_Deinitialize();

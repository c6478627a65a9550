/* The module's exports, as a host declares them. Plain C: a host needs no Qt.
 * On 32-bit x86 the exports keep the ERP host's calling contracts: register
 * arguments in EAX, EDX, ECX (regparm(3)), and stdcall for SetEmpresa (the
 * callee removes its 8-byte double). Elsewhere the platform's C convention.
 * A 4-byte aligned stack is enough: the exports realign it themselves.
 * Errors leave the exports as C++ exceptions (std::exception and derived). */
#ifndef ORBEX_NEOGRID_H
#define ORBEX_NEOGRID_H

#if defined(__i386__)
#define NEOGRID_REGISTER __attribute__((regparm(3)))
#define NEOGRID_STDCALL __attribute__((stdcall))
#else
#define NEOGRID_REGISTER
#define NEOGRID_STDCALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The first two arguments are ignored; the third is the NUL-terminated
 * connection text, copied during the call. */
typedef void(NEOGRID_REGISTER *DBSyncXEFunc)(void *ignored1, void *ignored2, const char *connectionText);
typedef void(NEOGRID_STDCALL *SetEmpresaFunc)(double empresa);
typedef void(NEOGRID_REGISTER *LibExitFunc)(void);
/* The first argument is ignored; the second is the modal flag (0 = modeless,
 * any other value = modal), in DL on 32-bit x86. */
typedef void(NEOGRID_REGISTER *Ex_F_IntegracaoNeoGridUnileverFunc)(void *ignored, unsigned char modal);

void NEOGRID_REGISTER DBSyncXE(void *ignored1, void *ignored2, const char *connectionText);
void NEOGRID_STDCALL SetEmpresa(double empresa);
void NEOGRID_REGISTER LibExit(void);
void NEOGRID_REGISTER Ex_F_IntegracaoNeoGridUnilever(void *ignored, unsigned char modal);

#ifdef __cplusplus
}
#endif

#endif

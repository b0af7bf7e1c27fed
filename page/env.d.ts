// Compile-time constants that the build defines (vite.config.ts).
declare const __CHANNEL__: string;
declare const __BRIX_CLIENT_ID__: string;
declare const __BRIX_URL__: string;
declare const __BRIX_ISSUER__: string;
declare const __BRIX_SHORT_LINK_BASE__: string;
declare const __APP_VERSION__: string;
declare const __RELEASE_BUILD__: boolean;

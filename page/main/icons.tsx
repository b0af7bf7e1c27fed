// The main window's small line icons, drawn in the current text colour.
import { LineIcon } from '../kit/LineIcon';

/** An arrow leaving a box: open in brix. */
export const OpenIcon = () => (
  <LineIcon size={11}>
    <path d="M8.5 2h3.5v3.5M12 2 6.5 7.5M11 8.5V12H2V3h3.5" />
  </LineIcon>
);

export const BinIcon = () => (
  <LineIcon>
    <path d="M2.5 4h9M5.5 4V2.5h3V4M3.8 4l.6 8h5.2l.6-8M6 6.2v3.8M8 6.2v3.8" />
  </LineIcon>
);

export const GearIcon = () => (
  <LineIcon>
    <circle cx={7} cy={7} r={2} />
    <path d="M7 1.5v1.6M7 10.9v1.6M1.5 7h1.6M10.9 7h1.6M3.1 3.1l1.1 1.1M9.8 9.8l1.1 1.1M3.1 10.9l1.1-1.1M9.8 4.2l1.1-1.1" />
  </LineIcon>
);

export const DocumentIcon = () => (
  <LineIcon>
    <path d="M3.5 1.5h4.5l2.5 2.5v8.5h-7zM8 1.5V4h2.5M5.2 7h3.6M5.2 9.3h3.6" />
  </LineIcon>
);

/** An arrow out of a door: sign out. */
export const SignOutIcon = () => (
  <LineIcon>
    <path d="M8.5 2H3v10h5.5M6.5 7h6M10.5 4.8 12.7 7l-2.2 2.2" />
  </LineIcon>
);

export const PowerIcon = () => (
  <LineIcon>
    <path d="M7 1.5V7M4.2 3.6a4.5 4.5 0 1 0 5.6 0" />
  </LineIcon>
);

export const PersonIcon = () => (
  <LineIcon size={11}>
    <circle cx={7} cy={4.6} r={2.4} />
    <path d="M2.5 12.5c.6-2.4 2.4-3.7 4.5-3.7s3.9 1.3 4.5 3.7" />
  </LineIcon>
);

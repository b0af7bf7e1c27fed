// Positions and sizes exchanged with the host. Physical pixels are device pixels;
// logical pixels are physical pixels divided by the display's scale factor.
export interface PhysicalPosition { type: 'physical'; x: number; y: number }
export interface LogicalPosition { type: 'logical'; x: number; y: number }
export interface PhysicalSize { type: 'physical'; width: number; height: number }
export interface LogicalSize { type: 'logical'; width: number; height: number }

export const physicalPosition = (x: number, y: number): PhysicalPosition => ({ type: 'physical', x, y });
export const logicalPosition = (x: number, y: number): LogicalPosition => ({ type: 'logical', x, y });
export const physicalSize = (width: number, height: number): PhysicalSize => ({ type: 'physical', width, height });
export const logicalSize = (width: number, height: number): LogicalSize => ({ type: 'logical', width, height });

export interface Monitor {
  name: string | null;
  /** Physical position of the display in the virtual screen. */
  position: { x: number; y: number };
  /** Physical size. */
  size: { width: number; height: number };
  scaleFactor: number;
}

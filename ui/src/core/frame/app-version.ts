// The application's version as the frame reports it ("1.4.30"), for problem reports and the about card.
import { invoke } from "../transport";

export function getVersion(): Promise<string> {
  return invoke<string>("frame/app_version");
}

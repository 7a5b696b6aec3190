// The sidebar's model-server status value, from the app frame's provider status poll.
import { useProviderStatus, type ProviderStatusValue } from "./use-provider-status";

export type AiStatus = ProviderStatusValue;
export {
  PROVIDER_STATUS_INTERVAL_MS as AI_STATUS_INTERVAL_MS,
  lastCheckedProviderKind,
} from "./use-provider-status";

/** The model-server status; the poll runs while the calling component is shown. */
export function useAiStatus(): AiStatus {
  return useProviderStatus().status;
}

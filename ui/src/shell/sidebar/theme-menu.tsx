// The sidebar's theme button and its menu: Light, Dark or System. The button shows the stored
// preference, not the theme in effect.
import { Monitor, Moon, Sun } from "lucide-react";
import { focusRingClass } from "../../lib/a11y";
import { joinClassNames } from "../../lib/join-class-names";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuTrigger,
} from "../../components/ui/dropdown-menu";
import { Tooltip } from "../../components/ui/tooltip";
import type { ThemeChoice } from "../../lib/appearance/theme";

const CHOICES: { choice: ThemeChoice; label: string; icon: typeof Sun }[] = [
  { choice: "light", label: "Light", icon: Sun },
  { choice: "dark", label: "Dark", icon: Moon },
  { choice: "system", label: "System", icon: Monitor },
];

/** Sun for light, moon for dark, monitor for system and for any other stored text. */
export function themeIcon(preference: string): typeof Sun {
  return preference === "light" ? Sun : preference === "dark" ? Moon : Monitor;
}

export interface ThemeMenuProps {
  preference: string;
  onChoose: (choice: ThemeChoice) => void;
  buttonClassName: string;
}

export function ThemeMenu({ preference, onChoose, buttonClassName }: ThemeMenuProps) {
  const Icon = themeIcon(preference);
  return (
    <DropdownMenu>
      <Tooltip content="Theme">
        <DropdownMenuTrigger asChild>
          <button type="button" aria-label={`Theme: ${preference}`} className={buttonClassName}>
            <Icon className="h-5 w-5" aria-hidden="true" />
          </button>
        </DropdownMenuTrigger>
      </Tooltip>
      <DropdownMenuContent
        plain
        side="right"
        align="end"
        sideOffset={4}
        className="z-50 min-w-[8rem] rounded-md border bg-popover p-1 text-popover-foreground shadow-md"
      >
        {/* The stored choice is the checked entry, for the eye (a tick) and for assistive technology. */}
        <DropdownMenuRadioGroup value={preference} onValueChange={(value) => onChoose(value as ThemeChoice)}>
          {CHOICES.map(({ choice, label, icon: ItemIcon }) => (
            <DropdownMenuRadioItem
              key={choice}
              value={choice}
              className={joinClassNames("rounded-sm data-[state=checked]:font-medium", focusRingClass)}
            >
              <ItemIcon className="h-4 w-4" aria-hidden="true" />
              {label}
            </DropdownMenuRadioItem>
          ))}
        </DropdownMenuRadioGroup>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

// The scan control of the toolbar: "Scan All" and, beside it, a menu to scan one chapter alone.
import { ChevronDown, Loader2, Search } from "lucide-react";
import { Button } from "../../../components/ui/button";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuSeparator, DropdownMenuTrigger } from "../../../components/ui/dropdown-menu";
import type { ScannableNode } from "./entity-extraction";

export interface ScanControlProps {
  scanning: boolean;
  nodes: readonly ScannableNode[];
  onScan: (nodeId?: string) => void;
}

export function ScanControl({ scanning, nodes, onScan }: ScanControlProps) {
  return (
    <div className="inline-flex" role="group" aria-label="Consistency scan">
      <Button variant="outline" size="sm" className="rounded-r-none" disabled={scanning} onClick={() => onScan()}>
        {scanning ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" /> : <Search className="h-4 w-4" aria-hidden="true" />}
        {scanning ? "Scanning..." : "Scan All"}
      </Button>
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button variant="outline" size="sm" className="-ml-px rounded-l-none px-2" aria-label="More scan options" disabled={scanning || nodes.length === 0}>
            <ChevronDown className="h-4 w-4" aria-hidden="true" />
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="end" className="max-h-80 max-w-72 overflow-y-auto">
          <DropdownMenuItem onSelect={() => onScan()}>Scan All Chapters</DropdownMenuItem>
          <DropdownMenuSeparator />
          {nodes.map((node) => (
            <DropdownMenuItem key={node.id} onSelect={() => onScan(node.id)}>
              <span dir="auto" className="truncate">
                {node.title || "Untitled"}
              </span>
            </DropdownMenuItem>
          ))}
        </DropdownMenuContent>
      </DropdownMenu>
    </div>
  );
}

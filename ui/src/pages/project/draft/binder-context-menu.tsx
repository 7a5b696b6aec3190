// The binder's context menu at the pointer: rename, duplicate, move to section, delete, add child
// and change type.
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuSub,
  DropdownMenuSubContent,
  DropdownMenuSubTrigger,
  DropdownMenuTrigger,
} from "../../../components/ui/dropdown-menu";
import { isTextNode, type Chapter } from "../../../lib/binder-tree";
import { addChildTypes, moveTargets, NODE_TYPES, nodeTypeName } from "./binder-ops";
import type { DraftActions } from "./draft-provider";

export interface ContextMenuAt {
  nodeId: string;
  x: number;
  y: number;
}

interface BinderContextMenuProps {
  at: ContextMenuAt | null;
  nodes: Chapter[];
  actions: DraftActions;
  onClose: () => void;
}

export function BinderContextMenu({ at, nodes, actions, onClose }: BinderContextMenuProps) {
  const node = at ? nodes.find((n) => n.id === at.nodeId) : undefined;
  if (!at || !node) return null;
  const targets = moveTargets(nodes, node.id);
  const childTypes = addChildTypes(node.nodeType);
  return (
    <DropdownMenu open onOpenChange={(open) => !open && onClose()} modal={false}>
      <DropdownMenuTrigger asChild>
        <span aria-hidden="true" style={{ position: "fixed", left: at.x, top: at.y, width: 0, height: 0 }} />
      </DropdownMenuTrigger>
      <DropdownMenuContent align="start" sideOffset={0} aria-label={`Actions for ${node.title || "Untitled"}`}>
        <DropdownMenuItem onSelect={() => actions.startRename(node.id)}>Rename</DropdownMenuItem>
        <DropdownMenuItem onSelect={() => void actions.handleDuplicate(node)}>Duplicate</DropdownMenuItem>
        {isTextNode(node.nodeType) ? (
          <DropdownMenuSub>
            <DropdownMenuSubTrigger>Move to section</DropdownMenuSubTrigger>
            {/* A book's chapters can outnumber the screen's rows: the list scrolls within the window. */}
            <DropdownMenuSubContent className="max-h-[var(--radix-dropdown-menu-content-available-height)] overflow-y-auto">
              {targets.length === 0 ? (
                <DropdownMenuItem disabled>No other sections</DropdownMenuItem>
              ) : (
                targets.map((target) => (
                  <DropdownMenuItem
                    key={target.node.id}
                    disabled={target.current}
                    onSelect={() => void actions.handleMoveToSection(node, target.node.id)}
                  >
                    {target.node.title || "Untitled"}
                  </DropdownMenuItem>
                ))
              )}
              {node.parentId ? (
                <>
                  <DropdownMenuSeparator />
                  <DropdownMenuItem onSelect={() => void actions.handleMoveToSection(node, null)}>Top level</DropdownMenuItem>
                </>
              ) : null}
            </DropdownMenuSubContent>
          </DropdownMenuSub>
        ) : null}
        <DropdownMenuItem destructive onSelect={() => void actions.handleDelete(node)}>
          Delete
        </DropdownMenuItem>
        {node.nodeType !== "SCENE" && childTypes.length > 0 ? (
          <>
            <DropdownMenuSeparator />
            <DropdownMenuSub>
              <DropdownMenuSubTrigger>Add Child</DropdownMenuSubTrigger>
              <DropdownMenuSubContent>
                {childTypes.map((type) => (
                  <DropdownMenuItem key={type} onSelect={() => void actions.handleAddChild(node, type)}>
                    {nodeTypeName(type)}
                  </DropdownMenuItem>
                ))}
              </DropdownMenuSubContent>
            </DropdownMenuSub>
          </>
        ) : null}
        <DropdownMenuSeparator />
        <DropdownMenuSub>
          <DropdownMenuSubTrigger>Change Type</DropdownMenuSubTrigger>
          <DropdownMenuSubContent>
            {NODE_TYPES.map((type) => (
              <DropdownMenuItem key={type} disabled={type === node.nodeType} onSelect={() => void actions.handleChangeType(node, type)}>
                {nodeTypeName(type)}
              </DropdownMenuItem>
            ))}
          </DropdownMenuSubContent>
        </DropdownMenuSub>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

import { Link2 } from "lucide-react";
import { GuideCard, Steps } from "../guide-section";
import { CLONE_CHOICES } from "../guide-facts";

export function CloneSection() {
  return (
    <div className="flex flex-col gap-4">
      <p className="text-sm text-muted-foreground">
        Starting a sequel, a companion novel or a spin-off? Clone the project and take along what the new book needs.
      </p>
      <GuideCard title="How to Clone">
        <Steps>
          <li>
            Open the three-dot menu on the project&apos;s card on the dashboard, or click &quot;Clone for Next Book&quot;
            in the project&apos;s header.
          </li>
          <li>Give the new project a title.</li>
          <li>Choose what to copy. Everything below is on at first, except the drafted chapters.</li>
          <li>Decide whether the new book shares a series with this one (see Series sharing below).</li>
        </Steps>
        <ul className="grid gap-x-6 gap-y-1 pl-5 text-muted-foreground sm:grid-cols-2" data-testid="guide-clone-choices">
          {CLONE_CHOICES.map(({ label, onByDefault }) => (
            <li key={label} className="list-disc">
              {onByDefault ? label : `${label} (off by default)`}
            </li>
          ))}
        </ul>
        <Steps start={5}>
          <li>Click &quot;Clone Project&quot; to create the new project.</li>
          <li>Open it and rework the outline for the new story.</li>
        </Steps>
        <p className="text-muted-foreground">
          Copied relationships connect the copied characters. Copied timeline events lose their links to chapters and
          characters.
        </p>
        <div className="rounded-md border border-primary/30 bg-primary/5 p-3">
          <p className="mb-1 flex items-center gap-1.5 font-medium text-foreground">
            <Link2 className="h-4 w-4 text-primary" aria-hidden="true" />
            Series sharing (v1.4.15)
          </p>
          <p className="text-muted-foreground">
            Tick &quot;Part of a series&quot; and the two books share one cast, one world-building bible and one set of
            consistency rules: an edit in either book shows in both. The Characters, Worldbuilding and Consistency copy
            choices switch off, because sharing takes the place of copying.
          </p>
        </div>
      </GuideCard>
    </div>
  );
}
